// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "report/ReportChoices.h"
#include "report/ReportRun.h"
#include "report/Statement.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <array>

// What a printed report page is titled with: the report's calling number and trunk filters,
// its period and the unit of its figures; and, for the line under the title, the company
// reported on, the weekdays left out and when the report was made.
struct PageTitle
{
    QString calling;
    QString trunk;
    QDate firstDay; // a day that is no date prints as 30.12.1899
    QDate lastDay;
    bool callCount = false;
    std::array<bool, 7> excluded{}; // Monday .. Sunday
    QString company{};              // the holding's name; empty when not known
    QDateTime made{};               // when the report ran; invalid before it has

    // Of choices that have not run: no company, no time of making.
    static PageTitle of(const ReportChoices &choices);
    // Of a report of `company` that ran at `made`.
    static PageTitle of(const ReportChoices &choices, const QString &company, const QDateTime &made);
};

// A report that ran: its completed choices, the statement with its binds, what running it
// gave, and what its printed page is titled with. The printed templates and the exports
// take it whole.
struct FinishedReport
{
    ReportChoices choices;
    Statement statement;
    ReportRun::Outcome outcome;
    QString dayCaption; // the caption of the day count the averages were taken over
    PageTitle title;
};
