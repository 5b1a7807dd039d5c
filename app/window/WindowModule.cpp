#include "app/window/WindowModule.h"

#include "app/WindowStartup.h"
#include "bench/StageClock.h"

#include <QApplication>

extern "C" __attribute__((visibility("default"))) int ats_report_window_main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    return WindowStartup::run(app);
}

extern "C" __attribute__((visibility("default"))) int ats_report_window_measured(int argc, char *argv[], int mode)
{
    QApplication app(argc, argv);
    printStageClock("application");
    return WindowStartup::run(app, mode == 2 ? WindowStartup::ReturnWhenComplete : WindowStartup::ReturnWhenShown,
                              printStageClock);
}
