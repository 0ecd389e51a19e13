// SPDX-License-Identifier: MIT
#include "app/tankrelprogram.h"

#include <QApplication>
#include <QIcon>
#include <exception>
#include <string>

#include "platform/clock.h"
#include "platform/executablepath.h"
#include "platform/logplace.h"
#include "platform/qtdesktop.h"
#include "storage/figfile.h"
#include "ui/messageboxes.h"
#include "ui/tankrelhelpu.h"
#include "ui/tankrelu.h"

#ifndef TANKREL_LOG_IN_USER_DATA
#error "TANKREL_LOG_IN_USER_DATA must be defined by the build"
#endif

namespace tankrel {

namespace {

// Chosen by the build (TANKREL_LOG_PLACE), see platform/logplace.h.
constexpr LogPlace kLogPlace =
    TANKREL_LOG_IN_USER_DATA ? LogPlace::UserData : LogPlace::BesideProgram;

}  // namespace

int runTankrel(QApplication& app) {
    QIcon icon;
    icon.addFile(QStringLiteral(":/icons/tankrel16.png"), QSize(16, 16));
    icon.addFile(QStringLiteral(":/icons/tankrel32.png"), QSize(32, 32));
    QApplication::setWindowIcon(icon);

    QtMessageBoxes boxes;
    std::string exePath;
    LogLocation log;
    try {
        exePath = executablePath();
        log = logLocation(kLogPlace, FigPath(exePath), currentUserDirs());
    } catch (const std::exception& error) {
        // Without its own path or a home folder the program cannot find its log file.
        boxes.errorBox(QStringLiteral("Tankrel"),
                       errorBoxText(QString::fromStdString(error.what())));
        return 1;
    }
    // The application title names the program to the window system (task bar
    // grouping, error box). It is not a display name: Qt would append that to
    // every window title ("Morvane — tankrel").
    const QString title = QString::fromStdString(applicationTitle(exePath));
    QApplication::setApplicationName(title);
    // The installed desktop entry is <application id>.desktop; naming it lets a
    // Wayland desktop match the window to its entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(TANKREL_APP_ID));

    SystemClock clock;
    QtBeeper beeper;
    QtUrlOpener urlOpener;
    QtDecimalSymbolSource decimalSymbol;
    const TankrelServices services{log.path,  title,         clock, beeper,
                                   urlOpener, decimalSymbol, boxes, log.folder};

    TTankrelF mainWindow(services);
    TTankrelFhelp help;
    mainWindow.setHelpWindow(&help);

    mainWindow.show();
    return app.exec();
}

}  // namespace tankrel
