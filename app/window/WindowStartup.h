// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

#include <functional>

class QApplication;
struct ConnectionSettings;

// What the program does for its main window, from the arguments to the event loop.
// Kept out of main() so that the start-up can be measured on its own.
class WindowStartup
{
public:
    enum Mode {
        RunEventLoop,     // the program: runs until the window closes
        ReturnWhenShown,  // returns 0 as soon as the window has been shown and painted
        ReturnWhenComplete, // returns 0 once the data is loaded and the chart drawn with it
    };

    // Reads the arguments left after Qt's own (--config FILE; `args` without the program's
    // name, as LocalPath holds file names), the settings, connects, shows the main window and
    // loads the data module while it is shown. Returns the exit status. `reached` (if given) is called
    // with the name of each stage of the start as it is done: "fonts", "database", "built",
    // "created", "shown"; in the two modes that return also "painted" as soon as the
    // window's first paint is done, and in ReturnWhenComplete "chart" once the chart is
    // drawn with the loaded data.
    static int run(QApplication &app, const QStringList &args, Mode mode = RunEventLoop, void (*reached)(const char *stage) = nullptr);

private:
    static int runWindow(QApplication &app, const ConnectionSettings &settings, Mode mode,
                         const std::function<void(const char *)> &stage);
};
