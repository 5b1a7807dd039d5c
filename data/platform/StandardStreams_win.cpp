// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/platform/StandardStreams.h"

#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace {

// Readies the standard streams and the console: fills closed descriptors, sends the texts out
// unchanged as UTF-8, and lets go of a console no other process shares. The code page found at the
// start is kept here for the atexit handler; 0 means there is nothing to put back.
UINT g_consoleCodePage = 0;

void restoreConsoleCodePage()
{
    if (g_consoleCodePage != 0)
        ::SetConsoleOutputCP(g_consoleCodePage);
}

bool isConsole(DWORD which)
{
    DWORD mode = 0;
    // GetConsoleMode fails for a file or a pipe, which tells redirected output from a console.
    return ::GetConsoleMode(::GetStdHandle(which), &mode) != 0;
}

} // namespace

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

void StandardStreams::carryUtf8()
{
    ::_setmode(_fileno(stdout), _O_BINARY);
    ::_setmode(_fileno(stderr), _O_BINARY);
    if (!isConsole(STD_OUTPUT_HANDLE) && !isConsole(STD_ERROR_HANDLE))
        return;
    const UINT before = ::GetConsoleOutputCP();
    if (before == CP_UTF8 || !::SetConsoleOutputCP(CP_UTF8))
        return;
    g_consoleCodePage = before;
    std::atexit(restoreConsoleCodePage);
}

void StandardStreams::leaveOwnConsole()
{
    // Room for two is enough: the call returns how many processes are attached, and only a count
    // of 1 matters.
    DWORD processes[2];
    if (::GetConsoleProcessList(processes, 2) == 1)
        ::FreeConsole();
}
