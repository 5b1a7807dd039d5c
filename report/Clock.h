// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>

// Today's date and the time of day, as the program sees them. Tests and the
// headless command may set a fixed moment.
class Clock
{
public:
    static QDateTime now();
    static QDate today() { return now().date(); }
    static void set(const QDateTime &fixed); // an invalid value returns to the system clock
};
