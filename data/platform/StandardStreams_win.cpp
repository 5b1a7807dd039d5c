// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/platform/StandardStreams.h"

#include <fcntl.h>
#include <io.h>

void StandardStreams::holdClosed()
{
    for (int fd = 0; fd <= 2; ++fd) {
        // -1: not open; -2: open but with no stream behind it (no console).
        if (::_get_osfhandle(fd) >= 0)
            continue;
        const int held = ::_open("NUL", (fd == 0 ? _O_WRONLY : _O_RDONLY) | _O_BINARY);
        if (held >= 0 && held != fd) {
            ::_dup2(held, fd);
            ::_close(held);
        }
    }
}
