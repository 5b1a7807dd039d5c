// SPDX-License-Identifier: GPL-3.0-or-later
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

    // For the commands without a window, before anything is written. A reader that closes
    // the pipe early (`| head`) then fails the write with EPIPE, which the command reports,
    // rather than ending the program by a signal without a word.
    static void ignoreBrokenPipe();
    // For the commands without a window, before their application is made: Qt's notice that
    // the session's runtime folder is not set (cron, `env -i`) is dropped, as the commands
    // need none; every other message goes where it went. Nothing on Windows, which has no
    // such folder.
    static void dropSessionNotices();

    // Before the QApplication: the message for standard error when Qt would choose a
    // display platform (X11 or Wayland) with no display to connect to, where it would
    // abort; null otherwise, and always on Windows, where a window has the desktop.
    static const char *missingDisplay(int argc, char *argv[]);
};
