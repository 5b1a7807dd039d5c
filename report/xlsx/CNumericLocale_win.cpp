// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/xlsx/CNumericLocale.h"

#include <cstring>
#include <mutex>

namespace {

// Held while a writer lives: where the process's numbers are C for one writer, another one
// would take that C for the user's locale, or restore the user's locale under the first.
std::mutex &writersLock()
{
    static std::mutex lock;
    return lock;
}

} // namespace

CNumericLocale::CNumericLocale()
{
    writersLock().lock();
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
    // The system's msvcrt.dll has no locale of a thread's own: then the process's numbers go
    // to C for the while, the state a Windows program runs in unless something changed it,
    // rather than no workbook at all.
    m_processWide = m_previousMode == -1;
    if (!::setlocale(LC_NUMERIC, "C")) {
        if (!m_processWide)
            ::_configthreadlocale(m_previousMode);
        return;
    }
    m_changed = true;
    m_active = true;
}

CNumericLocale::~CNumericLocale()
{
    if (m_changed) {
        ::setlocale(LC_NUMERIC, m_previousNumeric.c_str());
        if (!m_processWide)
            ::_configthreadlocale(m_previousMode);
    }
    writersLock().unlock();
}
