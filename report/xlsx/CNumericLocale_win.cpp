// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/xlsx/CNumericLocale.h"

#include <cstring>
#include <mutex>

namespace {

// Held while the process's numbers are C for one writer: two of them at once would each
// restore what the other set.
std::mutex &processNumericLock()
{
    static std::mutex lock;
    return lock;
}

} // namespace

CNumericLocale::CNumericLocale()
{
    // A Windows program starts in the C locale, and Qt leaves it there: then there is
    // nothing to change.
    const char *numeric = ::setlocale(LC_NUMERIC, nullptr);
    if (numeric && std::strcmp(numeric, "C") == 0) {
        m_active = true;
        return;
    }
    if (!numeric)
        return;
    m_previousNumeric = numeric;
    // From here setlocale() changes this thread's locale only.
    m_previousMode = ::_configthreadlocale(_ENABLE_PER_THREAD_LOCALE);
    if (m_previousMode == -1) {
        // The system's msvcrt.dll has no locale of a thread's own: the process's numbers go
        // to C for the while, the state a Windows program runs in unless something changed
        // it, rather than no workbook at all.
        processNumericLock().lock();
        if (!::setlocale(LC_NUMERIC, "C")) {
            processNumericLock().unlock();
            return;
        }
        m_processWide = true;
        m_changed = true;
        m_active = true;
        return;
    }
    if (!::setlocale(LC_NUMERIC, "C")) {
        ::_configthreadlocale(m_previousMode);
        return;
    }
    m_changed = true;
    m_active = true;
}

CNumericLocale::~CNumericLocale()
{
    if (!m_changed)
        return;
    ::setlocale(LC_NUMERIC, m_previousNumeric.c_str());
    if (m_processWide)
        processNumericLock().unlock();
    else
        ::_configthreadlocale(m_previousMode);
}
