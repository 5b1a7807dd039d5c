// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/xlsx/CNumericLocale.h"

#include <cstring>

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
    // From here setlocale() changes this thread's locale only; the system's msvcrt.dll has
    // no locale of a thread's own, and then nothing is changed.
    m_previousMode = ::_configthreadlocale(_ENABLE_PER_THREAD_LOCALE);
    if (m_previousMode == -1)
        return;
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
    ::_configthreadlocale(m_previousMode);
}
