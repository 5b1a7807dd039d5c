// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The requests that end a process from outside: SIGINT and SIGTERM on POSIX; Ctrl+C,
// Ctrl+Break and the console's closing on Windows.
namespace EndRequest {

// From now on such a request first calls `cleanUp`, then ends the process as the request
// would have without it (by the same signal on POSIX). A request the process was started
// ignoring stays ignored. `cleanUp` runs in a signal handler on POSIX, so it may only make
// async-signal-safe calls, and on a thread of the system's on Windows.
void cleanUpFirst(void (*cleanUp)());
// From now on such a request, and SIGHUP on POSIX, calls `handler` and the process goes
// on; `handler` is held to the same rules.
void catchAll(void (*handler)());
// A write to a pipe that nobody reads fails with an error instead of ending the process
// (SIGPIPE ignored); Windows has no such signal.
void ignoreBrokenPipe();

} // namespace EndRequest
