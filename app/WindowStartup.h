#pragma once

class QApplication;

// What the program does for its main window, from the arguments to the event loop.
// Kept out of main() so that the start-up can be measured on its own.
class WindowStartup
{
public:
    enum Mode {
        RunEventLoop,     // the program: runs until the window closes
        ReturnWhenShown,  // returns 0 as soon as the window has been shown and painted
        ReturnWhenComplete, // returns 0 once what follows the first paint (the chart) is drawn too
    };

    // Reads the arguments (--config FILE), the settings, connects, loads the data module
    // and shows the main window. Returns the exit status. In the two modes that return,
    // `painted` (if given) is called as soon as the window's first paint is done.
    static int run(QApplication &app, Mode mode = RunEventLoop, void (*painted)() = nullptr);
};
