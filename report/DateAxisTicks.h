// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QList>

// The days a date axis labels, so that the labels read as a calendar and never crowd.
//
// The labels start on the first day and repeat at one step: the shortest of
// 1, 2, 3, 5, 7 and 14 days, 1, 2, 3 and 6 months, 1, 2, 3, 5, 10, 20, 50 and 100 years
// whose labels keep their distance. A step of months or years keeps the first day's day
// of the month (the month's last day where that month is shorter). When no step fits,
// the first and the last day are labelled.
//
// "Keeping their distance" means: no more than fit labels, and no two of them closer than
// nine tenths of (last - first) / (fit - 1) days, the tenth allowing for months of 28 to
// 31 days. With room for seven labels or more there are at least four (a label a day for
// shorter periods).
class DateAxisTicks
{
public:
    // first, last: the first and the last whole day on the axis. fit: how many labels fit
    // on it side by side when spread evenly from first to last; below 2, one label.
    // Nothing when either day is invalid or last is before first.
    static QList<QDate> labelDays(const QDate &first, const QDate &last, int fit);
};
