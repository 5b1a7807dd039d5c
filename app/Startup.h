#pragma once

class QApplication;

// What the program does for its main window, from the arguments to the event loop.
// Kept out of main() so that the start-up can be measured on its own.
class Startup
{
public:
    enum Mode {
        RunEventLoop,     // the program: runs until the window closes
        ReturnWhenShown,  // returns 0 as soon as the window has been shown and painted
    };

    // Reads the arguments (--config FILE), the settings, connects, loads the data module
    // and shows the main window. Returns the exit status.
    static int runWindow(QApplication &app, Mode mode = RunEventLoop);

    // The Russian locale, Qt's Russian translations and the faces with Cyrillic glyphs,
    // for every way the program runs.
    static void setUpLocaleAndFonts();

    static const char *programHelp();

    // Before the QApplication: the message for standard error when Qt would choose a
    // display platform (X11 or Wayland) with no display to connect to, where it would
    // abort; null otherwise.
    static const char *missingDisplay(int argc, char *argv[]);
};
