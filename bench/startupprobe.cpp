// SPDX-License-Identifier: MIT
// The program's start-up exactly as main() does it, up to the first shown
// main window, then an orderly quit at the first turn of the event loop: the
// main window closes, which saves the log as a close by the user does. The
// log file is the one beside this executable. Run by the start-up benchmark,
// to which it reports when the window was shown ("shown": the event loop's
// first turn) and when the close had ended ("closed": the loop is about to
// end, the close and its save done).

#include <QApplication>
#include <QTimer>

#include "app/tankrelprogram.h"
#include "bench/probereport.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    // Fires at the event loop's first turn, after the main window was shown.
    QTimer::singleShot(0, &app, [] {
        tankrel::bench::reportProbeEvent("shown");
        QCoreApplication::quit();
    });
    QObject::connect(&app, &QCoreApplication::aboutToQuit,
                     [] { tankrel::bench::reportProbeEvent("closed"); });
    return tankrel::runTankrel(app);
}
