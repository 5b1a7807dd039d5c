// SPDX-License-Identifier: GPL-3.0-or-later
// The window's start as the program makes it (app/main.cpp), up to its first paint, or with
// `--complete` first up to the chart drawn after it; the clock printed at each stage.
#include "app/window/WindowStartup.h"
#include "bench/StageClock.h"
#include "data/LocalPath.h"

#include <QApplication>
#include <QStringList>

#include <cstring>

int main(int argc, char *argv[])
{
    printStageClock("main");
    const bool complete = argc > 1 && std::strcmp(argv[1], "--complete") == 0;
    if (complete) {
        argv[1] = argv[0];
        ++argv;
        --argc;
    }
    QApplication app(argc, argv);
    printStageClock("application");
    const QStringList args = LocalPath::fromArguments(argc, argv, 1);
    return WindowStartup::run(app, args, complete ? WindowStartup::ReturnWhenComplete : WindowStartup::ReturnWhenShown,
                              printStageClock);
}
