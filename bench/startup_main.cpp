// The program's start-up up to the main window shown, then an immediate end.
#include "app/WindowStartup.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    return WindowStartup::run(app, WindowStartup::ReturnWhenShown);
}
