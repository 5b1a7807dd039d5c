// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <locale.h>

#include <string>

// While it lives, the C library formats and reads numbers on this thread in the C locale
// ("0.19", never "0,19"), whatever the user's LC_NUMERIC: the application object takes the
// environment's locale at its start, and libraries that print numbers into files with
// printf (libxlsxwriter) would follow it. POSIX: a locale of the thread's own (uselocale);
// other threads and the process-wide locale are left alone. Windows: nothing while the
// numbers are C already, as a program starts there; else the C library's locale made the
// thread's own (_configthreadlocale) for the while, its numbers set to C; where the C
// runtime (msvcrt.dll) has no locale of a thread's own, the process's numbers are C for
// the while. On Windows one writer at a time.
class CNumericLocale
{
public:
    CNumericLocale();
    ~CNumericLocale();
    CNumericLocale(const CNumericLocale &) = delete;
    CNumericLocale &operator=(const CNumericLocale &) = delete;

    // False when the C library could not make the locale (no memory): numbers then follow
    // the user's locale, and nothing that must hold C numbers is to be written.
#ifdef _WIN32
    bool active() const { return m_active; }
#else
    bool active() const { return m_numeric != locale_t(0); }
#endif

private:
#ifdef _WIN32
    bool m_active = false;
    bool m_changed = false;
    bool m_processWide = false; // no locale of the thread's own: the process's is changed
    int m_previousMode = 0;
    std::string m_previousNumeric;
#else
    locale_t m_numeric = locale_t(0);
    locale_t m_previous = locale_t(0);
#endif
};
