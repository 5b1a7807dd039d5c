// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/platform/EndRequest.h"

#include <atomic>

#include <windows.h>

namespace {

using Function = void (*)();
std::atomic<Function> g_cleanUp{nullptr};
std::atomic<Function> g_caught{nullptr};

bool isEndRequest(DWORD type)
{
    return type == CTRL_C_EVENT || type == CTRL_BREAK_EVENT || type == CTRL_CLOSE_EVENT;
}

// Runs on a thread the system starts. FALSE hands the event on to the next handler, in the
// end the system's own, which ends the process.
BOOL WINAPI cleanUpHandler(DWORD type)
{
    if (isEndRequest(type)) {
        if (const Function cleanUp = g_cleanUp.load())
            cleanUp();
    }
    return FALSE;
}

BOOL WINAPI caughtHandler(DWORD type)
{
    if (!isEndRequest(type))
        return FALSE;
    if (const Function handler = g_caught.load())
        handler();
    // The console's closing ends the process once the handler returns, whatever it says.
    return TRUE;
}

} // namespace

void EndRequest::cleanUpFirst(void (*cleanUp)())
{
    // Ctrl+C that the process was started ignoring is not passed to any handler.
    if (!g_cleanUp.exchange(cleanUp))
        ::SetConsoleCtrlHandler(cleanUpHandler, TRUE);
}

void EndRequest::catchAll(void (*handler)())
{
    if (!g_caught.exchange(handler))
        ::SetConsoleCtrlHandler(caughtHandler, TRUE);
}

void EndRequest::ignoreBrokenPipe() {}
