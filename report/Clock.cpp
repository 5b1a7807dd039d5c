// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/Clock.h"

namespace {
QDateTime &fixedMoment()
{
    // Starts out invalid, so now() follows the system clock until set() stores a valid moment.
    static QDateTime m;
    return m;
}
} // namespace

QDateTime Clock::now()
{
    const QDateTime &f = fixedMoment();
    return f.isValid() ? f : QDateTime::currentDateTime();
}

void Clock::set(const QDateTime &fixed)
{
    fixedMoment() = fixed;
}
