// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/platform/EndRequest.h"

#include <atomic>
#include <initializer_list>

#include <csignal>

#include <pthread.h>
#include <unistd.h>

namespace {

using Function = void (*)();
// Both pointers are stored before their handlers are installed, so a signal arriving at once finds
// its function.
std::atomic<Function> g_cleanUp{nullptr};
std::atomic<Function> g_caught{nullptr};
static_assert(std::atomic<Function>::is_always_lock_free, "the signal handlers read these");

void endBySignal(int signalNumber)
{
    if (const Function cleanUp = g_cleanUp.load())
        cleanUp();
    struct sigaction byDefault = {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    ::sigaction(signalNumber, &byDefault, nullptr);
    // A signal is blocked while its handler runs. Still blocked, raise() would leave it pending
    // and _exit would end the process with a code, 143 for SIGTERM (128 + 15), instead of by the
    // signal.
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signalNumber);
    ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(signalNumber);
    ::_exit(128 + signalNumber);
}

void caught(int)
{
    if (const Function handler = g_caught.load())
        handler();
}

} // namespace

void EndRequest::cleanUpFirst(void (*cleanUp)())
{
    g_cleanUp.store(cleanUp);
    for (const int signalNumber : {SIGTERM, SIGINT}) {
        struct sigaction was;
        // Takes over only a signal still at its default action, so an ignored one or another
        // handler stays. SA_SIGINFO is tested first because sa_handler may share storage with
        // sa_sigaction.
        if (::sigaction(signalNumber, nullptr, &was) != 0 || (was.sa_flags & SA_SIGINFO) || was.sa_handler != SIG_DFL)
            continue;
        struct sigaction handler = {};
        handler.sa_handler = endBySignal;
        sigemptyset(&handler.sa_mask);
        // Blocking both keeps a second request from interrupting the clean-up halfway.
        sigaddset(&handler.sa_mask, SIGTERM);
        sigaddset(&handler.sa_mask, SIGINT);
        ::sigaction(signalNumber, &handler, nullptr);
    }
}

void EndRequest::catchAll(void (*handler)())
{
    g_caught.store(handler);
    for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP})
        std::signal(signalNumber, caught);
}

void EndRequest::ignoreBrokenPipe()
{
    std::signal(SIGPIPE, SIG_IGN);
}
