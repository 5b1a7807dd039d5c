// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/xlsx/CNumericLocale.h"

CNumericLocale::CNumericLocale()
{
    // From here setlocale() changes this thread's locale only.
    m_previousMode = ::_configthreadlocale(_ENABLE_PER_THREAD_LOCALE);
    if (m_previousMode == -1)
        return;
    const char *numeric = ::setlocale(LC_NUMERIC, nullptr);
    if (!numeric) {
        ::_configthreadlocale(m_previousMode);
        return;
    }
    m_previousNumeric = numeric;
    if (!::setlocale(LC_NUMERIC, "C")) {
        ::_configthreadlocale(m_previousMode);
        return;
    }
    m_active = true;
}

CNumericLocale::~CNumericLocale()
{
    if (!m_active)
        return;
    ::setlocale(LC_NUMERIC, m_previousNumeric.c_str());
    ::_configthreadlocale(m_previousMode);
}
