/*
 * Runs the report command from its arguments to its exit status, without a window. One Command
 * object carries the state through a fixed chain of steps: arguments and settings become report
 * choices, the choices become a statement, and the rows that statement leaves in the data module's
 * query feed the texts, the CSV and the PDF. A step that returns a status ends the chain, so later
 * steps can rely on what earlier ones filled in. Apart from the help and the printed statement,
 * standard output is held in memory until the last step.
 */
#include "app/ReportCommand.h"

#include "app/Startup.h"
#include "data/Connector.h"
#include "data/ErrorDisplay.h"
#include "data/OutputFile.h"
#include "data/Settings.h"
#include "data/TDMC.h"
#include "print/PdfExport.h"
#include "print/PrintReports.h"
#include "report/Clock.h"
#include "report/DayCounter.h"
#include "report/DayNumber.h"
#include "report/CsvWriter.h"
#include "report/ReportRun.h"
#include "data/ResultQuery.h"
#include "report/StatementBuilder.h"

#include <QCommandLineParser>

#include <cstdio>
#include <optional>

#include <unistd.h>

namespace {

void toStderr(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

// Takes the place of the window's error dialog: connect() hands it to the data module, and
// runStatement() reports a failed statement through it.
class StderrErrors : public ErrorDisplay
{
public:
    void showDbError(const DbError &e) override { toStderr(e.text() + QLatin1Char('\n')); }
    void showMessage(const QString &text) override { toStderr(text + QLatin1Char('\n')); }
};

// An operator's text in a message: quoted, a pasted page by its beginning only.
QString quoted(const QString &text)
{
    // A text of 60 characters is shown whole; one of 61 becomes its first 60 and an ellipsis,
    // inside the quotes.
    return QLatin1Char('"') + (text.size() > 60 ? text.left(60) + QStringLiteral("…") : text) + QLatin1Char('"');
}

// Turns a list of weekday names into seven flags, with Monday at index 0 and Sunday at 6. For
// "sat, Sun" the items are trimmed and lowered, so flags 5 and 6 are set. An empty list excludes
// nothing. On false, the flags of names before the unknown one are already set, so the caller must
// not use them.
bool parseExclude(const QString &list, std::array<bool, 7> *out)
{
    static const QStringList names = {QStringLiteral("mon"), QStringLiteral("tue"), QStringLiteral("wed"),
                                      QStringLiteral("thu"), QStringLiteral("fri"), QStringLiteral("sat"),
                                      QStringLiteral("sun")};
    out->fill(false);
    if (list.isEmpty())
        return true;
    for (const QString &item : list.split(QLatin1Char(','))) {
        // An empty item, as the trailing comma in "mon," gives, is not among the names either and
        // makes the whole list fail.
        const int i = names.indexOf(item.trimmed().toLower());
        if (i < 0)
            return false;
        (*out)[i] = true;
    }
    return true;
}


// The command's steps, in the order run() takes them. A step that ends the command
// returns its exit status; one that lets it go on returns nothing.
class Command
{
public:
    using Status = std::optional<int>;

    Status parse(const QStringList &args);
    Status loadSettings();
    Status checkOutputs();
    Status connect();
    Status chooseCompany();
    Status completeChoices();
    Status buildStatement();
    Status printStatement();
    Status runStatement();
    Status writeCsv();
    Status writePdf();
    int finish();

private:
    // Bad usage: the reason, then how the command is used.
    static int bad(const QString &why)
    {
        toStderr(QStringLiteral("ats-report report: ") + why + QLatin1Char('\n') + ReportCommand::usage());
        return 2;
    }
    // A value the settings or the database rule out: the reason alone.
    static int refused(const QString &why)
    {
        toStderr(QStringLiteral("ats-report report: ") + why + QLatin1Char('\n'));
        return 2;
    }
    static int failed(const QString &why)
    {
        toStderr(why + QLatin1Char('\n'));
        return 1;
    }

    QCommandLineParser m_parser;
    QString m_config, m_company, m_csv, m_pdf;
    // m_companyGiven keeps an option given with an empty name apart from one left out, which means
    // holding 1.
    bool m_companyGiven = false, m_sql = false;
    // At most one of these is true once parse() lets the command go on, since both outputs would
    // go to m_stdout.
    bool m_csvToStdout = false, m_pdfToStdout = false;
    QDate m_firstDay, m_lastDay;
    ReportChoices m_choices;
    ConnectionSettings m_settings;
    StderrErrors m_errors;
    // m_dmc is loaded with pointers to the settings' neighbours m_errors and m_connector. Being
    // declared before it, they are destroyed after it.
    SqlConnector m_connector;
    TDMC m_dmc;
    Statement m_statement;
    QByteArray m_stdout; // what goes to standard output, written at the end in one checked write
};

// Checks the arguments and fills the choices before the settings or the database are opened.
// Values that need those to be judged, such as the output paths and the company, are only stored
// here and left to later steps.
Command::Status Command::parse(const QStringList &args)
{
    QCommandLineParser &p = m_parser;
    // Lets -pdf stand for --pdf; by default Qt would read it as the short options p, d and f.
    p.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption config(QStringLiteral("config"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption kind(QStringLiteral("kind"), QString(), QStringLiteral("KIND"), QStringLiteral("hour"));
    const QCommandLineOption from(QStringLiteral("from"), QString(), QStringLiteral("DATE"));
    const QCommandLineOption to(QStringLiteral("to"), QString(), QStringLiteral("DATE"));
    const QCommandLineOption now(QStringLiteral("now"), QString(), QStringLiteral("MOMENT"));
    const QCommandLineOption endOfDay(QStringLiteral("end-of-day"));
    const QCommandLineOption exclude(QStringLiteral("exclude"), QString(), QStringLiteral("LIST"));
    const QCommandLineOption calls(QStringLiteral("calls"));
    const QCommandLineOption trunk(QStringLiteral("trunk"), QString(), QStringLiteral("T"));
    const QCommandLineOption route(QStringLiteral("route"), QString(), QStringLiteral("R"));
    const QCommandLineOption calling(QStringLiteral("calling"), QString(), QStringLiteral("N"));
    const QCommandLineOption called(QStringLiteral("called"), QString(), QStringLiteral("TEXT"));
    const QCommandLineOption company(QStringLiteral("company"), QString(), QStringLiteral("NAME"));
    const QCommandLineOption sql(QStringLiteral("sql"));
    const QCommandLineOption csv(QStringLiteral("csv"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption pdf(QStringLiteral("pdf"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption help(QStringList{QStringLiteral("help"), QStringLiteral("h")});
    p.addOptions({config, kind, from, to, now, endOfDay, exclude, calls, trunk, route, calling, called, company,
                  sql, csv, pdf, help});

    // The parser's error is taken before Qt's Russian translations are installed: it is a
    // usage error, and those the command gives in English.
    const bool parsed = p.parse(QStringList{QStringLiteral("ats-report")} + args);
    const QString parseError = parsed ? QString() : p.errorText();
    Startup::setUpLocaleAndFonts();
    if (!parsed)
        return bad(parseError);
    QStringList seen;
    // optionNames() lists an option once for each time it was given. -h and --help are one option,
    // so "-h --help" counts as a repeat.
    for (const QString &name : p.optionNames()) {
        const QString option = name == QLatin1String("h") ? QStringLiteral("help") : name;
        if (seen.contains(option))
            return bad(QStringLiteral("--%1 is given more than once").arg(option));
        seen << option;
    }
    if (p.isSet(help)) {
        QString why;
        return OutputFile::write(QStringLiteral("-"), ReportCommand::usage().toUtf8(), &why) ? 0 : failed(why);
    }
    if (!p.positionalArguments().isEmpty())
        return bad(QStringLiteral("unexpected argument: %1").arg(p.positionalArguments().constFirst()));

    ReportChoices &c = m_choices;
    const QString k = p.value(kind);
    if (k == QLatin1String("hour"))
        c.kind = ReportChoices::HourOfDay;
    else if (k == QLatin1String("day"))
        c.kind = ReportChoices::DayByDay;
    else
        return bad(QStringLiteral("--kind must be hour or day, not \"%1\"").arg(k));
    if (!parseExclude(p.value(exclude), &c.excluded))
        return bad(QStringLiteral("--exclude takes mon,tue,wed,thu,fri,sat,sun, not \"%1\"").arg(p.value(exclude)));
    // The clock must be set before the period is read, because a missing --from or --to falls back
    // to Clock::today(). With --now "24.12.2024 10:00:00" and neither date, both days are
    // 24.12.2024.
    if (p.isSet(now)) {
        const QDateTime moment = QDateTime::fromString(p.value(now), QStringLiteral("dd.MM.yyyy HH:mm:ss"));
        if (!moment.isValid())
            return bad(QStringLiteral("--now must be \"DD.MM.YYYY HH:MM:SS\", not \"%1\"").arg(p.value(now)));
        Clock::set(moment);
    }
    // The period, checked before anything is opened.
    const auto day = [&](const QCommandLineOption &o, QDate *date) {
        *date = p.isSet(o) ? QDate::fromString(p.value(o), QStringLiteral("dd.MM.yyyy")) : Clock::today();
        return date->isValid();
    };
    if (!day(from, &m_firstDay))
        return bad(QStringLiteral("--from must be a date DD.MM.YYYY, not \"%1\"").arg(p.value(from)));
    if (!day(to, &m_lastDay))
        return bad(QStringLiteral("--to must be a date DD.MM.YYYY, not \"%1\"").arg(p.value(to)));
    if (m_lastDay < m_firstDay)
        return bad(QStringLiteral("--to %1 is before --from %2")
                       .arg(m_lastDay.toString(QStringLiteral("dd.MM.yyyy")),
                            m_firstDay.toString(QStringLiteral("dd.MM.yyyy"))));
    // The number filters as the statement builder binds them; an empty text is no filter.
    for (const QCommandLineOption *o : {&trunk, &route, &calling}) {
        const QString v = p.value(*o);
        if (!v.isEmpty() && !StatementBuilder::parseNumber(v))
            return bad(QStringLiteral("--%1 must be a whole number, not %2").arg(o->names().constFirst(), quoted(v)));
    }
    for (const QCommandLineOption *o : {&csv, &pdf}) {
        // An empty name must be refused, because an empty m_csv or m_pdf later means that the
        // output was not asked for.
        if (p.isSet(*o) && p.value(*o).isEmpty())
            return bad(QStringLiteral("--%1 needs a file name, or \"-\"").arg(o->names().constFirst()));
    }
    m_csv = p.isSet(csv) ? p.value(csv) : QString();
    m_pdf = p.isSet(pdf) ? p.value(pdf) : QString();
    m_csvToStdout = m_csv == QLatin1String("-");
    m_pdfToStdout = m_pdf == QLatin1String("-");
    // Each would replace m_stdout, and the PDF, written second, would wipe out the CSV.
    if (m_csvToStdout && m_pdfToStdout)
        return bad(QStringLiteral("--csv - and --pdf - cannot both write to standard output"));

    m_config = p.value(config);
    m_companyGiven = p.isSet(company);
    m_company = p.value(company);
    m_sql = p.isSet(sql);
    c.firstDay = DayNumber::fromDate(m_firstDay);
    c.lastDay = DayNumber::fromDate(m_lastDay);
    c.endOfDay = p.isSet(endOfDay);
    c.callCount = p.isSet(calls);
    c.trunk = p.value(trunk);
    c.route = p.value(route);
    c.calling = p.value(calling);
    c.called = p.value(called);
    return std::nullopt;
}

Command::Status Command::loadSettings()
{
    QString why;
    if (!Settings::load(m_config, &m_settings, &why))
        return failed(why);
    if (!m_settings.warning.isEmpty())
        toStderr(m_settings.warning + QLatin1Char('\n'));
    return std::nullopt;
}

// No output goes over the database or the settings, whatever way it is named. Standard
// output too: `>> calls.db` would append the texts to the database.
Command::Status Command::checkOutputs()
{
    // The list comes from the loaded settings, so this step must follow loadSettings(). It
    // precedes connect(), so a bad target is refused before the database is opened.
    const QStringList kept = OutputFile::protectedFiles(m_settings);
    const auto keptWhat = [&](const QString &file) {
        return file == m_settings.sourceFile ? QStringLiteral("the settings file")
                                             : QStringLiteral("a file of the database");
    };
    for (const auto &[option, file] : {std::pair{"csv", &m_csv}, std::pair{"pdf", &m_pdf}}) {
        if (file->isEmpty() || *file == QLatin1String("-"))
            continue;
        const QString kept1 = OutputFile::protectedMatch(*file, kept);
        if (!kept1.isEmpty())
            return refused(QStringLiteral("--%1 %2 would write over %3, %4; choose another file")
                               .arg(QLatin1String(option), *file, kept1, keptWhat(kept1)));
    }
    // Asks by descriptor, because a shell redirection gives the command no file name to compare.
    const QString stdoutFile = OutputFile::protectedMatch(STDOUT_FILENO, kept);
    if (!stdoutFile.isEmpty())
        return refused(QStringLiteral("standard output is %1, %2").arg(stdoutFile, keptWhat(stdoutFile)));
    return std::nullopt;
}

Command::Status Command::connect()
{
    QString why;
    // The null stands where the window's start passes its login dialog, so no dialog is offered
    // here and a failure comes back as a reason.
    if (!m_dmc.load(m_settings, &m_connector, nullptr, &m_errors, &why))
        return failed(why);
    return std::nullopt;
}

// Turns the company into the holding key that the choices carry. Without --company the key is
// looked up from the name of holding 1; a given name that yields a null key is refused, with a
// hint at the names that exist.
Command::Status Command::chooseCompany()
{
    if (!m_companyGiven) {
        m_choices.companyKey = m_dmc.holdingKey(m_dmc.holdingName(1));
        return std::nullopt;
    }
    m_choices.companyKey = m_dmc.holdingKey(m_company);
    if (!m_choices.companyKey.isNull())
        return std::nullopt;
    QStringList names;
    const int n = m_dmc.QHoldings->rowCount();
    // The count is tested in the loop condition, so with 11 or more holdings no name is read and
    // the message gives the number alone. With 10, all ten are listed.
    for (int r = 0; r < n && n <= 10; ++r)
        names << quoted(m_dmc.QHoldings->value(r, QStringLiteral("NAME")).toString());
    QString which;
    if (n == 0)
        which = QStringLiteral("there are no holdings");
    else if (n <= 10)
        which = QStringLiteral("the holdings are: %1").arg(names.join(QStringLiteral(", ")));
    else
        which = QStringLiteral("there are %1 holdings").arg(n);
    return refused(QStringLiteral("--company %1 names no holding; %2").arg(quoted(m_company), which));
}

Command::Status Command::completeChoices()
{
    ReportRun::complete(&m_choices);
    return std::nullopt;
}

Command::Status Command::buildStatement()
{
    m_statement = StatementBuilder::build(m_choices);
    // The filters were checked when parsing; this is the builder's own word on them.
    if (!m_statement.bindError.isEmpty())
        return refused(m_statement.bindError);
    return std::nullopt;
}

// With --sql this step ends the command: it returns 0 after a good write, so runStatement() and
// the file outputs are not reached. The text is the statement's lines, an empty line, then
// name=value for each bind; a null value leaves nothing after the equals sign.
Command::Status Command::printStatement()
{
    if (!m_sql)
        return std::nullopt;
    QString text;
    for (const QString &line : m_statement.lines)
        text += line + QLatin1Char('\n');
    text += QLatin1Char('\n');
    for (const BoundValue &b : m_statement.binds)
        text += b.name + QLatin1Char('=') + (b.value.isNull() ? QString() : b.value.toString()) + QLatin1Char('\n');
    QString why;
    return OutputFile::write(QStringLiteral("-"), text.toUtf8(), &why) ? 0 : failed(why);
}

// Executes the statement into OCIQuery2, whose rows writeCsv() and writePdf() read afterwards, and
// prepares the texts for finish().
Command::Status Command::runStatement()
{
    const ReportRun::Outcome out = ReportRun::execute(m_dmc.OCIQuery2, m_statement.text(), m_statement.binds,
                                                      m_choices.callCount);
    if (!out.ran) {
        m_errors.showDbError(out.error);
        return 1;
    }
    // When the CSV or the PDF goes to standard output the texts are left out, since they would mix
    // with the file's bytes.
    if (!m_csvToStdout && !m_pdfToStdout) {
        QString text;
        // Only the hour-of-day report opens with the day counter's caption, worked out from the
        // period and the excluded weekdays.
        if (m_choices.kind == ReportChoices::HourOfDay)
            text += DayCounter::compute(m_choices.firstDay, m_choices.lastDay, m_choices.excluded).caption
                + QLatin1Char('\n');
        text += out.rowCount + QLatin1Char('\n');
        if (out.totals)
            text += out.totals->totalIn + QLatin1Char('\n') + out.totals->totalOut + QLatin1Char('\n');
        else
            text += QStringLiteral("Всего входящих:\nВсего исходящих:\n");
        m_stdout = text.toUtf8();
    }
    return std::nullopt;
}

Command::Status Command::writeCsv()
{
    if (m_csv.isEmpty())
        return std::nullopt;
    const QByteArray bytes = CsvWriter::write(*m_dmc.OCIQuery2);
    QString why;
    if (m_csvToStdout)
        m_stdout = bytes;
    else if (!OutputFile::write(m_csv, bytes, &why))
        return failed(why);
    return std::nullopt;
}

// The printed document of the report kind, from the same rows and variables.
Command::Status Command::writePdf()
{
    if (m_pdf.isEmpty())
        return std::nullopt;
    const ReportChoices &c = m_choices;
    PrintReports reports(m_dmc.OCIQuery2);
    Report &report = reports.choose(c.kind);
    PrintReports::setVariables(report, c.calling, c.trunk, m_firstDay, m_lastDay, c.callCount);
    PreparedDocument document;
    ReportError re;
    // The load error is tested first, so prepare() is not called on a report whose loading failed,
    // and that error wins in the message.
    if (!reports.loadError.isEmpty() || !report.prepare(&document, &re))
        return failed(reports.loadError.isEmpty() ? re.text() : reports.loadError);
    QByteArray bytes;
    QString why;
    // The PDF is rendered whole in memory before the target is touched, so a rendering failure
    // leaves an existing file as it was.
    if (!renderPdf(document, &bytes, &why))
        return failed(why);
    if (m_pdfToStdout)
        m_stdout = bytes;
    else if (!OutputFile::write(m_pdf, bytes, &why))
        return failed(why);
    return std::nullopt;
}

// Reached only when every step let the command go on. A failed write turns the run into status 1,
// so a caller does not take a cut-off output for a finished one.
int Command::finish()
{
    QString why;
    return OutputFile::write(QStringLiteral("-"), m_stdout, &why) ? 0 : failed(why);
}

} // namespace

// bad() prints this text after its reason, and --help writes it to standard output. The options,
// defaults and statuses named here are plain text, so a change in parse() has to be repeated by
// hand.
QString ReportCommand::usage()
{
    return QStringLiteral(
        "Usage: ats-report report [--config FILE] [options]\n"
        "  --kind hour|day          report kind: hour-of-day averages (default) or one row per day\n"
        "  --from DATE, --to DATE   first and last day as DD.MM.YYYY; default today; the last day\n"
        "                           may not come before the first\n"
        "  --now \"DD.MM.YYYY HH:MM:SS\"  the clock; default the system clock\n"
        "  --end-of-day             the period runs to 23:59:59 of its last day\n"
        "  --exclude LIST           weekdays to leave out: mon,tue,wed,thu,fri,sat,sun\n"
        "  --calls                  count calls instead of durations\n"
        "  --trunk T, --route R, --calling N   whole numbers; --called TEXT   the four filters\n"
        "  --company NAME           the company, by the name of a holding; default the name of\n"
        "                           holding 1\n"
        "  --sql                    print the statement and its bound values; do not run it\n"
        "  --csv FILE               also write the rows as CSV; \"-\" writes them to standard output\n"
        "  --pdf FILE               also write the printed report as PDF; \"-\" writes it to standard\n"
        "                           output (only one of the two may go there, and the texts do not)\n"
        "Each option is given once. No output may be the database or the settings file.\n"
        "Exit status: 0 done; 1 the settings, the database or an output failed; 2 bad usage.\n");
}

// Calls the steps in order through member pointers and stops at the first status. The test stands
// before each call, so a result is looked at on the next turn: with --sql, printStatement()
// returns 0 and the loop returns it before runStatement() is called.
int ReportCommand::run(const QStringList &args)
{
    Command command;
    Command::Status status = command.parse(args);
    for (const auto step : {&Command::loadSettings, &Command::checkOutputs, &Command::connect,
                            &Command::chooseCompany, &Command::completeChoices, &Command::buildStatement,
                            &Command::printStatement, &Command::runStatement, &Command::writeCsv,
                            &Command::writePdf}) {
        if (status)
            return *status;
        status = (command.*step)();
    }
    // The last step's result has no next turn, so it is tested here.
    return status ? *status : command.finish();
}
