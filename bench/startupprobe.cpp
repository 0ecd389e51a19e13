// The program's start-up as main() does it, up to the first shown main
// window, then an orderly quit at the first turn of the event loop. The log
// file is the one beside this executable. Run by the start-up benchmark.

#include <QApplication>
#include <QIcon>
#include <QTimer>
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
    const std::string exePath = tankrel::executablePath();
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

    mainWindow.show();  // FormShow has run when show() returns
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
    return app.exec();
}
