// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <array>

// The days an hour-of-day average is taken over, and the caption that says so.
class DayCounter
{
public:
    struct Result
    {
        qint64 days = 0;  // span less the days on excluded weekdays; may be 0 or negative
        QString text;     // decimal form of days: the DayCount pasted into the statement
        QString caption;  // caption of lblInfoDays
    };

    // firstDay, lastDay: day numbers, both included (an invalid date edit is day 0);
    // excluded: Monday .. Sunday.
    static Result compute(qint64 firstDay, qint64 lastDay, const std::array<bool, 7> &excluded);
    // The caption as the window shows it: in call-count mode the hour-of-day figures are the
    // period's totals, and "Среднее за" reads "Всего за".
    static QString shownCaption(const QString &caption, bool callCount);

    // Rewrites a working list of abbreviations ("Сб.Пн.") into week order with its markers.
    static QString OrderDayList(const QString &list);
};
