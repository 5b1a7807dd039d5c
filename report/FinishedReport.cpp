// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/FinishedReport.h"

#include "report/DayNumber.h"

PageTitle PageTitle::of(const ReportChoices &c)
{
    return PageTitle{c.calling, c.trunk, DayNumber::toDate(c.firstDay), DayNumber::toDate(c.lastDay), c.callCount};
}
