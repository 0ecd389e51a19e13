// SPDX-License-Identifier: MIT
// The program's start-up exactly as main() does it, up to the first shown
// main window, then an orderly quit at the first turn of the event loop. The
// log file is the one beside this executable. Run by the start-up benchmark.

#include <QApplication>
#include <QTimer>

#include "app/tankrelprogram.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    // Fires at the event loop's first turn, after the main window was shown.
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
    return tankrel::runTankrel(app);
}
