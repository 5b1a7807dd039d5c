#pragma once

// The main window lives in a module of its own, libats-report-window.so, which the program
// loads only when it opens the window: the commands without a window then never load Qt
// Widgets, Qt Charts or Qt Print Support. The module's one entry point:
//   int ats_report_window_main(int argc, char *argv[]);
// makes the QApplication from the program's arguments and runs the window to its end;
// returns the exit status.
#define ATS_WINDOW_MODULE_ENTRY "ats_report_window_main"
// For the start-up benchmark: the same, returning once the window has been painted (`mode`
// 1) or once what follows the first paint has been drawn too (`mode` 2).
#define ATS_WINDOW_MODULE_MEASURED_ENTRY "ats_report_window_measured"

extern "C" {
using AtsWindowMain = int (*)(int argc, char *argv[]);
using AtsWindowMeasured = int (*)(int argc, char *argv[], int mode);
}
