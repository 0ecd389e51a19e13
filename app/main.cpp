// SPDX-License-Identifier: MIT
// Tankrel: a running log of one vehicle's fuel purchases.

#include <QApplication>

#include "app/tankrelprogram.h"
#include "platform/displayplatform.h"

int main(int argc, char* argv[]) {
    // The window system is chosen before the application object connects to one.
    tankrel::PlatformArguments arguments(argc, argv, tankrel::currentDisplayEnvironment());
    QApplication app(arguments.argc(), arguments.argv());
    return tankrel::runTankrel(app);
}
