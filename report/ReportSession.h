// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "report/DayCounter.h"
#include "report/FinishedReport.h"
#include "report/ReportChoices.h"
#include "report/ReportRun.h"
#include "report/Statement.h"
#include "report/StatementBuilder.h"
#include "report/TableExport.h"

#include <QString>
#include <QVariant>

#include <optional>

class ResultQuery;
class CallDatabase;

// One report from the operator's choices to its finished form, without any window: the
// choices completed once (day count, time of day, end-of-day rule), their statement written,
// run into the result query, and the last report that ran kept for printing and export.
// The main window, the day window, the traffic analysis and the commands are its callers.
class ReportSession
{
public:
    // `database` gives the connection and the holdings lookup; the reports run into
    // `result`. Both must outlive the session.
    ReportSession(CallDatabase *database, ResultQuery *result);

    ResultQuery *result() const { return m_result; }

    // The holding whose NAME equals `name`, letter case ignored; null when none.
    QVariant companyKey(const QString &name) const;
    // The holding's NAME; empty for a null key or an unknown one.
    QString companyName(const QVariant &key) const;

    // The choices as a report completes them, without beginning one.
    static ReportChoices completed(const ReportChoices &choices);

    // Completes `choices` and writes their statement: the report that runs next. Nothing
    // runs and the result is not touched.
    void begin(const ReportChoices &choices);
    // The same with the values of the choices' filter texts, read from them before.
    void begin(const ReportChoices &choices, const StatementBuilder::FilterValues &filters);
    // Of the report begun last; empty before the first.
    const ReportChoices &choices() const { return m_choices; }
    const Statement &statement() const { return m_statement; }
    const DayCounter::Result &dayCount() const { return m_dayCount; }

    // Runs the report begun last into the result (closed first). A statement whose values
    // cannot be bound does not run: the result is left closed, holding it, so that opening it
    // fails the same way. A failure that says the server session is gone marks the
    // connection for a new login. When it ran, it is the finished report.
    ReportRun::Outcome execute();
    // begin() and execute() in one.
    ReportRun::Outcome run(const ReportChoices &choices);

    // The last report that ran, its title naming the company it ran for and the clock's
    // moment when it finished; none before the first, and a failed one leaves it as it was.
    const std::optional<FinishedReport> &finished() const { return m_finished; }

    // The result's rows, with the finished report's choices in a second sheet when there is one.
    TableExport::Book book() const;

private:
    CallDatabase *m_database;
    ResultQuery *m_result;
    ReportChoices m_choices;
    Statement m_statement;
    DayCounter::Result m_dayCount;
    std::optional<FinishedReport> m_finished;
};
