// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/platform/WakeEvent.h"

#include <QSocketNotifier>

#include <sys/eventfd.h>
#include <unistd.h>

// Wakes an event loop through an eventfd: set() adds to its counter, and the socket notifier made
// by onSet() finds it readable, empties it and runs the callback.
struct WakeEvent::Native
{
    int fd = -1;
    std::unique_ptr<QSocketNotifier> notifier;
};

WakeEvent::WakeEvent() : m_native(new Native)
{
    m_native->fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

WakeEvent::~WakeEvent()
{
    if (m_native->notifier)
        m_native->notifier->setEnabled(false);
    // The notifier goes before the descriptor is closed, so that it never watches a closed or
    // reused number.
    m_native->notifier.reset();
    if (m_native->fd >= 0)
        ::close(m_native->fd);
}

bool WakeEvent::isValid() const
{
    return m_native->fd >= 0;
}

void WakeEvent::set()
{
    if (m_native->fd >= 0)
        ::eventfd_write(m_native->fd, 1);
}

void WakeEvent::onSet(QObject *context, std::function<void()> woken)
{
    if (m_native->fd < 0)
        return;
    m_native->notifier.reset(new QSocketNotifier(qintptr(m_native->fd), QSocketNotifier::Read));
    const int fd = m_native->fd;
    QObject::connect(m_native->notifier.get(), &QSocketNotifier::activated, context, [fd, woken] {
        // Reading sets the counter back to 0. This comes before the callback, so a set() made
        // while it runs brings another run.
        eventfd_t count = 0;
        ::eventfd_read(fd, &count);
        woken();
    });
}
