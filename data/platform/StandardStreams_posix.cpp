// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/platform/StandardStreams.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

void StandardStreams::holdClosed()
{
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        const int held = ::open("/dev/null", fd == STDIN_FILENO ? O_WRONLY : O_RDONLY);
        if (held >= 0 && held != fd) {
            ::dup2(held, fd);
            ::close(held);
        }
    }
}

void StandardStreams::carryUtf8()
{
    // The texts go out as the program made them.
}

void StandardStreams::leaveOwnConsole()
{
    // A terminal is the user's own.
}
