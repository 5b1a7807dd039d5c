// The yardstick of the start-up: a bare Qt window of the main window's size, shown once.
#include "bench/PaintedClock.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(820, 520);
    window.show();
    QCoreApplication::processEvents();
    printPaintedClock();
    return 0;
}
