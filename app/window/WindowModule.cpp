/*
 * Gives the program its two C entry points into the window module: both build the QApplication
 * first, which takes Qt's own options out of argc and argv, then hand the remaining arguments to
 * WindowStartup::run and return its status; the measured one also prints a clock line at each
 * stage.
 */
#include "app/window/WindowModule.h"

#include "app/WindowStartup.h"
#include "bench/StageClock.h"

#include "data/LocalPath.h"

#include <QApplication>
#include <QStringList>

namespace {

// What Qt left of the command line once it took its own options, names as their bytes.
QStringList ownArguments(int argc, char *argv[])
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << LocalPath::fromBytes(argv[i]);
    return args;
}

} // namespace

extern "C" __attribute__((visibility("default"))) int ats_report_window_main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    return WindowStartup::run(app, ownArguments(argc, argv));
}

extern "C" __attribute__((visibility("default"))) int ats_report_window_measured(int argc, char *argv[], int mode)
{
    QApplication app(argc, argv);
    printStageClock("application");
    // A mode other than 2 returns after the first paint.
    return WindowStartup::run(app, ownArguments(argc, argv), mode == 2 ? WindowStartup::ReturnWhenComplete : WindowStartup::ReturnWhenShown,
                              printStageClock);
}
