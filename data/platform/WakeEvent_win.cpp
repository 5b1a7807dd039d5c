// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/platform/WakeEvent.h"

#include <QWinEventNotifier>

#include <windows.h>

// Wakes an event loop through a manual-reset event: set() signals it, and the notifier made by
// onSet() resets it and runs the callback.
struct WakeEvent::Native
{
    HANDLE event = nullptr;
    std::unique_ptr<QWinEventNotifier> notifier;
};

WakeEvent::WakeEvent() : m_native(new Native)
{
    // Reset by hand, when the waiting thread takes the wake-up.
    m_native->event = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
}

WakeEvent::~WakeEvent()
{
    if (m_native->notifier)
        m_native->notifier->setEnabled(false);
    // The notifier has to stop waiting on the handle before the handle is closed.
    m_native->notifier.reset();
    if (m_native->event)
        ::CloseHandle(m_native->event);
}

bool WakeEvent::isValid() const
{
    return m_native->event != nullptr;
}

void WakeEvent::set()
{
    if (m_native->event)
        ::SetEvent(m_native->event);
}

void WakeEvent::onSet(QObject *context, std::function<void()> woken)
{
    if (!m_native->event)
        return;
    m_native->notifier.reset(new QWinEventNotifier(m_native->event));
    HANDLE event = m_native->event;
    // The reset comes before the callback: done after it, it would wipe out a set() made while the
    // callback runs.
    QObject::connect(m_native->notifier.get(), &QWinEventNotifier::activated, context, [event, woken] {
        ::ResetEvent(event);
        woken();
    });
}
