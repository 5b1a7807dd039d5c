// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/FinishedReport.h"

#include "report/DayNumber.h"

PageTitle PageTitle::of(const ReportChoices &c)
{
    return of(c, QString(), QDateTime());
}

PageTitle PageTitle::of(const ReportChoices &c, const QString &company, const QDateTime &made)
{
    return PageTitle{c.calling,  c.trunk,  DayNumber::toDate(c.firstDay), DayNumber::toDate(c.lastDay),
                     c.callCount, c.excluded, company, made};
}
