// SPDX-License-Identifier: GPL-3.0-or-later
// The yardstick of the start-up: a bare Qt window of the main window's size, shown once.
#include "bench/StageClock.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[])
{
    printStageClock("main");
    QApplication app(argc, argv);
    printStageClock("application");
    QWidget window;
    window.resize(820, 520);
    window.show();
    QCoreApplication::processEvents();
    printStageClock("painted");
    return 0;
}
