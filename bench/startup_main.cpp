// The program's start-up up to the main window shown, then an immediate end; with
// --complete first as the first argument, up to what follows the first paint drawn as well.
#include "app/WindowStartup.h"

#include <QApplication>

#include <cstring>

int main(int argc, char *argv[])
{
    const bool complete = argc > 1 && std::strcmp(argv[1], "--complete") == 0;
    if (complete) {
        argv[1] = argv[0];
        ++argv;
        --argc;
    }
    QApplication app(argc, argv);
    return WindowStartup::run(app, complete ? WindowStartup::ReturnWhenComplete : WindowStartup::ReturnWhenShown);
}
