// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/headless/ReportCommand.h"

#include "app/headless/DocumentWriters.h"
#include "app/headless/HeadlessCommand.h"
#include "report/TableExport.h"

namespace {

// The report's own options and steps; the rest are the shared ones.
class Command : public HeadlessCommand
{
public:
    Command() : HeadlessCommand(QStringLiteral("report"), ReportCommand::usage()) {}

    Status parse(const QStringList &args);
    Status buildStatement();
    Status printStatement();
    Status runStatement();
    Status writeCsv();
    Status writeXlsx();
    Status writePdf();
};

// Each return of a status here ends the command before the settings are loaded. The kind's default
// value is "hour", so leaving --kind out takes the same branch as giving it. The comparison is
// exact: "Hour" or an empty value is bad usage.
Command::Status Command::parse(const QStringList &args)
{
    const QCommandLineOption kind(QStringLiteral("kind"), QString(), QStringLiteral("KIND"), QStringLiteral("hour"));
    const QCommandLineOption calls(QStringLiteral("calls"));
    // parseOptions() also answers --help, so a status here is not necessarily an error; either way
    // no value may be read after it.
    if (const Status s = parseOptions(args, {kind, calls}))
        return s;
    const QString k = m_parser.value(kind);
    if (k == QLatin1String("hour"))
        m_choices.kind = ReportChoices::HourOfDay;
    else if (k == QLatin1String("day"))
        m_choices.kind = ReportChoices::DayByDay;
    else
        return bad(QStringLiteral("--kind must be hour or day, not \"%1\"").arg(k));
    if (const Status s = readChoices())
        return s;
    m_choices.callCount = m_parser.isSet(calls);
    return std::nullopt;
}

// Needs completeChoices() to have run, since that writes the statement read here. A bind error is
// reported by its reason alone, without the usage text.
Command::Status Command::buildStatement()
{
    // The filters were checked when parsing; this is the builder's own word on them.
    if (!m_session.statement().bindError.isEmpty())
        return refused(m_session.statement().bindError);
    return std::nullopt;
}

// With --sql this ends the command, so the query is not run and none of the writers is reached;
// otherwise the empty status lets the steps go on.
Command::Status Command::printStatement()
{
    return m_sql ? printStatements({m_session.statement()}) : std::nullopt;
}

// The writers below take their rows from the session, so this must come before them. When the
// query fails, status 1 stops the command and no output is written.
Command::Status Command::runStatement()
{
    const ReportRun::Outcome out = m_session.execute();
    if (!out.ran) {
        m_errors.showDbError(out.error);
        return 1;
    }
    // When a CSV, workbook or PDF has standard output, the texts are not even built, as they would
    // corrupt the document.
    if (textsToStdout()) {
        QString text;
        // Only the hour report begins with a caption; the day report starts at the row count.
        if (m_choices.kind == ReportChoices::HourOfDay)
            text += DayCounter::shownCaption(m_session.finished()->dayCaption, m_choices.callCount) + QLatin1Char('\n');
        text += out.rowCount + QLatin1Char('\n');
        // Without totals the two labels are still printed, with no figures, so both lines remain
        // in their places.
        if (out.totals)
            text += out.totals->totalIn + QLatin1Char('\n') + out.totals->totalOut + QLatin1Char('\n');
        else
            text += QStringLiteral("Всего входящих:\nВсего исходящих:\n");
        setTexts(text);
    }
    return std::nullopt;
}

Command::Status Command::writeCsv()
{
    // Empty means there is no target; "-" is not empty and goes on to writeOutput(), which keeps
    // the bytes for standard output.
    if (m_csv.isEmpty())
        return std::nullopt;
    return writeOutput(m_csv, TableExport::csv(TableExport::fromResult(*m_session.result()), m_csvDialect));
}

// The rows, and the choices they come from in a second sheet.
Command::Status Command::writeXlsx()
{
    if (m_xlsx.isEmpty())
        return std::nullopt;
    return writeXlsxBook(m_session.book());
}

// The printed document of the report kind, from the same rows and variables.
Command::Status Command::writePdf()
{
    if (m_pdf.isEmpty())
        return std::nullopt;
    // The document is made whole in memory first, so a failure to build it ends the command before
    // writeOutput() gets any bytes.
    QByteArray bytes;
    QString why;
    if (!DocumentWriters::reportPdf(m_session.result(), *m_session.finished(), &bytes, &why))
        return failed(why);
    return writeOutput(m_pdf, bytes);
}

} // namespace

// The options in parse() carry no descriptions; their help is written by hand here and must be
// kept in step with them.
QString ReportCommand::usage()
{
    return QStringLiteral("Usage: ats-report report [--config FILE] [options]\n"
                          "  --kind hour|day          report kind: hour-of-day averages (default) or one row per day\n")
        + HeadlessCommand::periodUsage()
        + QStringLiteral("  --calls                  count calls instead of durations\n")
        + HeadlessCommand::filtersUsage()
        + QStringLiteral(
            "  --csv FILE               also write the rows as CSV; \"-\" writes them to standard output\n"
            "  --csv-dialect rfc|excel-ru  the CSV's form: rfc (default) \",\" between fields and a decimal\n"
            "                           point; excel-ru \";\" and a decimal comma, UTF-8 with a byte-order\n"
            "                           mark, as a Russian spreadsheet opens it\n"
            "  --xlsx FILE              also write the rows as an Excel workbook, with the report's\n"
            "                           choices in a second sheet; \"-\" writes it to standard output\n"
            "  --pdf FILE               also write the printed report as PDF; \"-\" writes it to standard\n"
            "                           output (only one of the three may go there, and the texts do not)\n")
        + HeadlessCommand::closingUsage();
}

int ReportCommand::run(const QStringList &args)
{
    Command c;
    // The template argument is spelled out because the inherited steps are pointers to members of
    // HeadlessCommand and the others of Command, so deduction would conflict. A step that fails
    // also skips finish(): with "--csv -" and a failing PDF, the CSV bytes already kept are not
    // written by it.
    return HeadlessCommand::run<Command>(c, c.parse(args),
                                         {&Command::loadSettings, &Command::checkOutputs, &Command::connect,
                                          &Command::chooseCompany, &Command::completeChoices,
                                          &Command::buildStatement, &Command::printStatement,
                                          &Command::runStatement, &Command::writeCsv, &Command::writeXlsx,
                                          &Command::writePdf});
}
