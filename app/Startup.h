#pragma once

// What every way the program runs shares at its start, the window's and the commands'
// without a window alike. Needs no widget: the window's own start is WindowStartup.
class Startup
{
public:
    // The Russian locale, Qt's Russian translations and the faces with Cyrillic glyphs,
    // for every way the program runs.
    static void setUpLocaleAndFonts();

    static const char *programHelp();

    // Before the QApplication: the message for standard error when Qt would choose a
    // display platform (X11 or Wayland) with no display to connect to, where it would
    // abort; null otherwise.
    static const char *missingDisplay(int argc, char *argv[]);
};
