// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "report/DayCounter.h"
#include "report/ReportChoices.h"
#include "report/Statement.h"
#include "report/Totals.h"

#include <QString>

#include <optional>

class ResultQuery;

// The steps of one report that the window and the headless command share: the choices
// completed the same way, the statement run into the result query, and the texts the
// window shows for its rows.
namespace ReportRun {

// The end-of-day rule: a period whose last day is before today runs to 23:59:59 of it,
// whatever was asked.
bool endOfDay(qint64 lastDay, bool asked);

// Fills in what follows from the rest of the choices: the day count of the period (the
// divisor of the hour-of-day averages), the clock's time of day and the end-of-day rule.
// Returns the day count, caption included.
DayCounter::Result complete(ReportChoices *choices);

struct Outcome
{
    bool ran = false;
    DbError error;                       // why the statement did not run
    QString rowCount;                    // status panel 1: "Всего отобрано записей: N"
    std::optional<Totals::Labels> totals; // none when there are no rows
};

// Runs the statement into the result query (closed first) and computes its texts.
Outcome execute(ResultQuery *result, const QString &sql, const QList<BoundValue> &binds, bool callCount);

} // namespace ReportRun
