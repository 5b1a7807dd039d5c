// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The standard input, output and error the caller gave the process.
namespace StandardStreams {

// A standard descriptor the caller left closed would go to the next file the program
// opens (the database, an output's new file), and the report's texts into that file. The
// null device opened the other way round keeps its place and fails every use of it, so a
// closed standard output is still reported as a failed write. First thing in main().
void holdClosed();

} // namespace StandardStreams
