// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/xlsx/CNumericLocale.h"

CNumericLocale::CNumericLocale()
{
    // The thread's locale as it is, with only its numbers in C.
    const locale_t current = ::uselocale(locale_t(0));
    const locale_t base = ::duplocale(current);
    if (base == locale_t(0))
        return;
    m_numeric = ::newlocale(LC_NUMERIC_MASK, "C", base);
    if (m_numeric == locale_t(0)) {
        ::freelocale(base);
        return;
    }
    m_previous = ::uselocale(m_numeric);
}

CNumericLocale::~CNumericLocale()
{
    if (m_numeric == locale_t(0))
        return;
    ::uselocale(m_previous);
    ::freelocale(m_numeric);
}
