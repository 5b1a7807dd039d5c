// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/ReportSession.h"

#include "data/ResultQuery.h"
#include "data/CallDatabase.h"
#include "report/Clock.h"

ReportSession::ReportSession(CallDatabase *database, ResultQuery *result) : m_database(database), m_result(result)
{
}

QVariant ReportSession::companyKey(const QString &name) const
{
    return m_database->holdingKey(name);
}

QString ReportSession::companyName(const QVariant &key) const
{
    return key.isNull() ? QString() : m_database->holdingName(key.toLongLong());
}

ReportChoices ReportSession::completed(const ReportChoices &choices)
{
    ReportChoices c = choices;
    ReportRun::complete(&c);
    return c;
}

void ReportSession::begin(const ReportChoices &choices)
{
    begin(choices, StatementBuilder::filterValues(choices));
}

void ReportSession::begin(const ReportChoices &choices, const StatementBuilder::FilterValues &filters)
{
    m_choices = choices;
    m_dayCount = ReportRun::complete(&m_choices);
    m_statement = StatementBuilder::build(m_choices, filters);
}

ReportRun::Outcome ReportSession::execute()
{
    if (!m_statement.bindError.isEmpty()) {
        m_result->close();
        m_result->setSql(m_statement.text());
        m_result->setBinds(m_statement.binds);
        m_result->setBindError(m_statement.bindError);
        ReportRun::Outcome refused;
        refused.error = DbError{m_statement.bindError, QString()};
        return refused;
    }
    ReportRun::Outcome out = ReportRun::execute(m_result, m_statement.text(), m_statement.binds, m_choices.callCount);
    if (!out.ran) {
        m_database->noteError(out.error); // a lost session is logged in again at the next report
        return out;
    }
    // The page names the company and the moment of this run, whatever the window shows later.
    m_finished = FinishedReport{m_choices, m_statement, out, m_dayCount.caption,
                                PageTitle::of(m_choices, companyName(m_choices.companyKey), Clock::now())};
    return out;
}

ReportRun::Outcome ReportSession::run(const ReportChoices &choices)
{
    begin(choices);
    return execute();
}

TableExport::Book ReportSession::book() const
{
    TableExport::Book book{{TableExport::fromResult(*m_result)}, {}};
    // Rows shown before the first report come from no choices of the operator's.
    if (m_finished)
        book.parameters = TableExport::parameters(m_finished->choices, companyName(m_finished->choices.companyKey), true);
    return book;
}
