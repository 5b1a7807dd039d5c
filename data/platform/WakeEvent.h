// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <memory>

class QObject;

// A wake-up that any thread gives a thread waiting in its own event loop, without a posted
// event: nothing of Qt's is made on one thread and used on the other, and the system's
// object between them (an eventfd on Linux, an event on Windows) orders the two threads
// for any checker too.
class WakeEvent
{
public:
    WakeEvent();
    ~WakeEvent();
    WakeEvent(const WakeEvent &) = delete;
    WakeEvent &operator=(const WakeEvent &) = delete;

    // False when the system had none left to give.
    bool isValid() const;
    // From any thread while the event exists.
    void set();
    // On the thread that made it: from now on `woken` runs in this thread's event loop
    // after set(), once for any number of set() since the last run, while `context` lives.
    void onSet(QObject *context, std::function<void()> woken);

private:
    struct Native;
    std::unique_ptr<Native> m_native;
};
