// Tankrel: creates the main window (which loads the log and places itself),
// then the hidden help window, shows the main window and runs the event loop
// until the main window has closed.

#include <QApplication>
#include <QIcon>
#include <exception>
#include <string>

#include "platform/clock.h"
#include "platform/executablepath.h"
#include "platform/qtdesktop.h"
#include "storage/figfile.h"
#include "ui/messageboxes.h"
#include "ui/tankrelhelpu.h"
#include "ui/tankrelu.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);

    QIcon icon;
    icon.addFile(QStringLiteral(":/icons/tankrel16.png"), QSize(16, 16));
    icon.addFile(QStringLiteral(":/icons/tankrel32.png"), QSize(32, 32));
    QApplication::setWindowIcon(icon);

    tankrel::QtMessageBoxes boxes;
    std::string exePath;
    try {
        exePath = tankrel::executablePath();
    } catch (const std::exception& error) {
        // Without its own path the program cannot find its log file.
        boxes.errorBox(QStringLiteral("Tankrel"),
                       tankrel::errorBoxText(QString::fromStdString(error.what())));
        return 1;
    }
    // The application title names the program to the window system (task bar
    // grouping, error box). It is not a display name: Qt would append that to
    // every window title ("Morvane — tankrel").
    const QString title = tankrel::applicationTitle(QString::fromStdString(exePath));
    QApplication::setApplicationName(title);

    tankrel::SystemClock clock;
    tankrel::QtBeeper beeper;
    tankrel::QtUrlOpener urlOpener;
    tankrel::QtDecimalSymbolSource decimalSymbol;
    const tankrel::TankrelServices services{
        tankrel::FigPath(exePath), title, clock, beeper, urlOpener, decimalSymbol, boxes};

    tankrel::TTankrelF mainWindow(services);
    tankrel::TTankrelFhelp help;
    mainWindow.setHelpWindow(&help);

    mainWindow.show();
    return app.exec();
}
