// SPDX-License-Identifier: GPL-3.0-or-later
// Loaded with LD_PRELOAD into the program under test: every fsync() first waits a minute, so
// that a test can signal the program while it is writing a file.

#include <ctime>

#include <sys/syscall.h>
#include <unistd.h>

extern "C" int fsync(int fd)
{
    struct timespec left = {60, 0};
    while (::nanosleep(&left, &left) != 0) {
    }
    return static_cast<int>(::syscall(SYS_fsync, fd));
}
