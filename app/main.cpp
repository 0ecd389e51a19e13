// Tankrel: a running log of one vehicle's fuel purchases.

#include <QApplication>

#include "app/tankrelprogram.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    return tankrel::runTankrel(app);
}
