// SPDX-License-Identifier: MIT
#pragma once
// The program's run, from the application object to the end of the event loop.

class QApplication;

namespace tankrel {

// Sets the icons and the application title, creates the main window (which
// loads the log and places itself) and then the hidden help window, shows the
// main window and runs the event loop until the main window has closed.
// Returns the program's exit code.
int runTankrel(QApplication& app);

}  // namespace tankrel
