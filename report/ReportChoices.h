// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QTime>
#include <QVariant>

#include <array>

// The operator's choices that a report statement is built from, read from the window
// (or the command line) at the moment "Сформировать" runs.
struct ReportChoices
{
    enum Kind { HourOfDay = 0, DayByDay = 1 }; // "Суточные", "По дням"

    Kind kind = HourOfDay;
    bool callCount = false;        // "По звонкам"
    bool endOfDay = false;         // "Конец дня"
    qint64 firstDay = 0;           // day numbers, both ends included
    qint64 lastDay = 0;
    std::array<bool, 7> excluded{}; // Monday .. Sunday
    // The four filter texts exactly as typed; an empty text means no filter.
    QString trunk;
    QString route;
    QString calling;
    QString called;
    QVariant companyKey;           // holding ID as qlonglong; null when the text names no holding
    QString dayCount;              // the DayCount text, the divisor of the hour-of-day averages
    QTime timeOfDay;               // the clock's time of day, the upper bound when !endOfDay
};
