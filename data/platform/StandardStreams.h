// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The standard input, output and error the caller gave the process.
namespace StandardStreams {

// A standard descriptor the caller left closed would go to the next file the program
// opens (the database, an output's new file), and the report's texts into that file. The
// null device opened the other way round keeps its place and fails every use of it, so a
// closed standard output is still reported as a failed write. First thing in main().
void holdClosed();

// The program's texts are UTF-8 with LF line ends on every system: on Windows the C
// runtime's streams are told not to add CR before LF, and a console the texts go to shows
// them as UTF-8 (its own code page comes back when the program ends). Right after
// holdClosed().
void carryUtf8();

// The window needs no console: on Windows, one that the system opened for the program
// alone (started from the Start menu or Explorer) is closed; one shared with the shell it
// was started from stays.
void leaveOwnConsole();

} // namespace StandardStreams
