// The program's start-up up to the main window shown, then an immediate end.
#include "app/Startup.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    return Startup::runWindow(app, Startup::ReturnWhenShown);
}
