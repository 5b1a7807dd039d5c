// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/ReportRun.h"

#include "report/Clock.h"
#include "report/DayNumber.h"
#include "data/ResultQuery.h"

namespace ReportRun {

bool endOfDay(qint64 lastDay, bool asked)
{
    const QDate last = DayNumber::toDate(lastDay);
    return asked || !last.isValid() || Clock::today() > last;
}

DayCounter::Result complete(ReportChoices *c)
{
    DayCounter::Result days = DayCounter::compute(c->firstDay, c->lastDay, c->excluded);
    c->dayCount = days.text;
    c->timeOfDay = Clock::now().time();
    c->endOfDay = endOfDay(c->lastDay, c->endOfDay);
    return days;
}

Outcome execute(ResultQuery *result, const QString &sql, const QList<BoundValue> &binds, bool callCount)
{
    result->close();
    result->setSql(sql);
    result->setBinds(binds);
    Outcome out;
    if (!result->open(&out.error))
        return out;
    out.ran = true;
    out.rowCount = Totals::rowCountText(result->rowCount());
    out.totals = Totals::compute(*result, callCount);
    return out;
}

} // namespace ReportRun
