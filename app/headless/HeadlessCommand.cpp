// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/headless/HeadlessCommand.h"

#include "data/DatabaseThread.h"

#include "app/headless/Startup.h"
#include "data/OutputFile.h"
#include "report/Clock.h"
#include "report/DayNumber.h"
#include "report/NamedPeriod.h"
#include "report/StatementBuilder.h"
#include "report/TerminalText.h"

#include <cstdio>
#include <tuple>

#include <unistd.h>

namespace {

// Index 0 stands for Monday and 6 for Sunday, in the order of the names. "sat, Sun" sets flags 5
// and 6, since items are trimmed and lowered first. An unknown or empty item fails the whole list
// and can leave earlier flags set, so the caller has to give up on the choices then.
bool parseExclude(const QString &list, std::array<bool, 7> *out)
{
    static const QStringList names = {QStringLiteral("mon"), QStringLiteral("tue"), QStringLiteral("wed"),
                                      QStringLiteral("thu"), QStringLiteral("fri"), QStringLiteral("sat"),
                                      QStringLiteral("sun")};
    out->fill(false);
    if (list.isEmpty())
        return true;
    for (const QString &item : list.split(QLatin1Char(','))) {
        const int i = names.indexOf(item.trimmed().toLower());
        if (i < 0)
            return false;
        (*out)[i] = true;
    }
    return true;
}

// Makes an option that takes a value. Its description stays empty because the help text is written
// by hand in the usage functions.
QCommandLineOption valued(const char *name, const char *valueName)
{
    return QCommandLineOption(QLatin1String(name), QString(), QLatin1String(valueName));
}

} // namespace

// Passes the text through TerminalText::lines() first, so that the messages sent here share one
// treatment, and writes it as UTF-8 by its counted length.
void StderrErrors::write(const QString &text)
{
    const QByteArray bytes = TerminalText::lines(text).toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

// The name goes into the messages as "ats-report NAME: "; the usage is kept whole, for --help and
// for bad().
HeadlessCommand::HeadlessCommand(QString name, QString usage) : m_name(std::move(name)), m_usage(std::move(usage))
{
}

// This text repeats by hand the options that parseOptions() adds and readChoices() checks, so a
// change there has to be made here too.
QString HeadlessCommand::periodUsage()
{
    return QStringLiteral(
        "  --from DATE, --to DATE   first and last day as DD.MM.YYYY; default today; the last day\n"
        "                           may not come before the first\n"
        "  --period NAME            instead of --from and --to: today, yesterday, this-week,\n"
        "                           last-week, this-month, last-month or last-N-days (the N days\n"
        "                           before today, N from 1 to 3660), counted from --now; weeks\n"
        "                           begin on Monday\n"
        "  --now \"DD.MM.YYYY HH:MM:SS\"  the clock; default the system clock\n"
        "  --end-of-day             the period runs to 23:59:59 of its last day\n"
        "  --exclude LIST           weekdays to leave out: mon,tue,wed,thu,fri,sat,sun\n");
}

QString HeadlessCommand::filtersUsage()
{
    return QStringLiteral(
        "  --trunk T, --route R, --calling N   whole numbers; --called TEXT   the four filters\n"
        "  --company NAME           the company, by the name of a holding; default the name of\n"
        "                           holding 1, which must then be there\n"
        "  --sql                    print the statement and its bound values; do not run it\n"
        "  --timeout SECONDS        stop a statement that runs longer (status 1); 0 for no limit;\n"
        "                           default the settings' [database] timeout, else none\n");
}

QString HeadlessCommand::closingUsage()
{
    return QStringLiteral(
        "Each option is given once. No output may be the database or the settings file.\n"
        "Exit status: 0 done; 1 the settings, the database or an output failed; 2 bad usage.\n");
}

// For arguments that are wrong in themselves: the reason, the full usage and status 2. refused()
// has the same status but leaves the usage out, because its causes lie in the settings or the
// database and the usage would not help.
int HeadlessCommand::bad(const QString &why) const
{
    StderrErrors::write(QStringLiteral("ats-report ") + m_name + QStringLiteral(": ") + why + QLatin1Char('\n')
                        + m_usage);
    return 2;
}

int HeadlessCommand::refused(const QString &why) const
{
    StderrErrors::write(QStringLiteral("ats-report ") + m_name + QStringLiteral(": ") + why + QLatin1Char('\n'));
    return 2;
}

int HeadlessCommand::failed(const QString &why)
{
    StderrErrors::write(why + QLatin1Char('\n'));
    return 1;
}

QString HeadlessCommand::quoted(const QString &text)
{
    // The text is cut before inLine() sees it, so the limit of 60 counts characters as the
    // operator typed them: 61 become the first 60 and an ellipsis.
    const QString shown = TerminalText::inLine(text.size() > 60 ? text.left(60) + QStringLiteral("…") : text);
    return QLatin1Char('"') + shown + QLatin1Char('"');
}

// Registers the shared options and the command's own, parses, and settles what needs no option
// values: parser errors, repeats, help and stray arguments. It must succeed before readChoices(),
// which looks the options up by name in m_parser.
HeadlessCommand::Status HeadlessCommand::parseOptions(const QStringList &args, const QList<QCommandLineOption> &own)
{
    QCommandLineParser &p = m_parser;
    // With this mode -pdf means --pdf; Qt's default would take it as the options p, d and f.
    p.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    p.addOptions({valued("config", "FILE"), valued("from", "DATE"), valued("to", "DATE"), valued("now", "MOMENT"),
                  QCommandLineOption(QStringLiteral("end-of-day")), valued("exclude", "LIST"), valued("trunk", "T"),
                  valued("route", "R"), valued("calling", "N"), valued("called", "TEXT"),
                  valued("company", "NAME"), QCommandLineOption(QStringLiteral("sql")), valued("csv", "FILE"),
                  valued("pdf", "FILE"), valued("xlsx", "FILE"), valued("csv-dialect", "DIALECT"),
                  QCommandLineOption(QStringList{QStringLiteral("help"), QStringLiteral("h")})});
    p.addOption(valued("period", "NAME"));
    p.addOption(valued("timeout", "SECONDS"));
    p.addOptions(own);

    // The parser's error is taken before Qt's Russian translations are installed: it is a
    // usage error, and those the command gives in English.
    const bool parsed = p.parse(QStringList{QStringLiteral("ats-report")} + args);
    const QString parseError = parsed ? QString() : p.errorText();
    Startup::setUpLocaleAndFonts();
    if (!parsed)
        return bad(parseError);
    QStringList seen;
    // An option given twice appears twice in optionNames(). The short h is mapped to help, so "-h
    // --help" is a repeat too.
    for (const QString &name : p.optionNames()) {
        const QString option = name == QLatin1String("h") ? QStringLiteral("help") : name;
        if (seen.contains(option))
            return bad(QStringLiteral("--%1 is given more than once").arg(option));
        seen << option;
    }
    if (p.isSet(QStringLiteral("help"))) {
        QString why;
        return OutputFile::write(QStringLiteral("-"), m_usage.toUtf8(), &why) ? 0 : failed(why);
    }
    if (!p.positionalArguments().isEmpty())
        return bad(QStringLiteral("unexpected argument: %1").arg(p.positionalArguments().constFirst()));
    return std::nullopt;
}

// Turns the parsed values into choices, in an order that matters: the clock comes before the
// period, and the filters are stored in the choices before filterValues() reads them. The company
// name is only stored, as judging it needs the database.
HeadlessCommand::Status HeadlessCommand::readChoices()
{
    const QCommandLineParser &p = m_parser;
    const auto value = [&](const char *name) { return p.value(QLatin1String(name)); };
    const auto isSet = [&](const char *name) { return p.isSet(QLatin1String(name)); };
    ReportChoices &c = m_choices;
    if (!parseExclude(value("exclude"), &c.excluded))
        return bad(QStringLiteral("--exclude takes mon,tue,wed,thu,fri,sat,sun, not \"%1\"").arg(value("exclude")));
    // Set first, because a missing date and a named period are both counted from Clock::today().
    if (isSet("now")) {
        const QDateTime moment = QDateTime::fromString(value("now"), QStringLiteral("dd.MM.yyyy HH:mm:ss"));
        if (!moment.isValid())
            return bad(QStringLiteral("--now must be \"DD.MM.YYYY HH:MM:SS\", not \"%1\"").arg(value("now")));
        Clock::set(moment);
    }
    // The period, checked before anything is opened.
    const auto day = [&](const char *name, QDate *date) {
        *date = isSet(name) ? QDate::fromString(value(name), QStringLiteral("dd.MM.yyyy")) : Clock::today();
        return date->isValid();
    };
    // The later conditions of this chain do the reading: day() fills a date as it tests it, so
    // --to is read only after --from has proved valid.
    if (isSet("period")) {
        // A named period, as a run on a schedule gives it; from the clock set above.
        if (isSet("from") || isSet("to"))
            return bad(QStringLiteral("--period cannot be given with --%1")
                           .arg(QLatin1String(isSet("from") ? "from" : "to")));
        const auto period = NamedPeriod::resolve(value("period"), Clock::today());
        if (!period)
            return bad(QStringLiteral("--period must be %1, not %2")
                           .arg(NamedPeriod::names(), quoted(value("period"))));
        std::tie(m_firstDay, m_lastDay) = *period;
        // Counted back from an early --now, it can begin before any date a statement names.
        if (!DayNumber::writable(m_firstDay) || !DayNumber::writable(m_lastDay))
            return bad(QStringLiteral("--period %1 counted from %2 runs outside the dates %3")
                           .arg(quoted(value("period")), Clock::today().toString(QStringLiteral("dd.MM.yyyy")),
                                writableDates()));
    } else if (!day("from", &m_firstDay)) {
        return bad(QStringLiteral("--from must be a date DD.MM.YYYY, not \"%1\"").arg(value("from")));
    } else if (!day("to", &m_lastDay)) {
        return bad(QStringLiteral("--to must be a date DD.MM.YYYY, not \"%1\"").arg(value("to")));
    }
    if (m_lastDay < m_firstDay)
        return bad(QStringLiteral("--to %1 is before --from %2")
                       .arg(m_lastDay.toString(QStringLiteral("dd.MM.yyyy")),
                            m_firstDay.toString(QStringLiteral("dd.MM.yyyy"))));
    // The filters as the statement binds them; an empty text is no filter.
    c.trunk = value("trunk");
    c.route = value("route");
    c.calling = value("calling");
    c.called = value("called");
    m_filters = StatementBuilder::filterValues(c);
    // unbound is negative when the number filters can be bound; otherwise it indexes the array
    // below, whose order must therefore follow filterValues(). An index of 1, for example, leads
    // to a message about --route.
    if (m_filters.unbound >= 0) {
        const char *const numbers[] = {"trunk", "route", "calling"};
        const char *o = numbers[m_filters.unbound];
        return bad(QStringLiteral("--%1 must be a whole number, not %2").arg(QLatin1String(o), quoted(value(o))));
    }
    if (const Status s = readOutputs())
        return s;

    if (isSet("timeout")) {
        // m_timeout stays empty when the option is absent, which keeps "--timeout 0", no limit,
        // apart from no option at all.
        m_timeout = Settings::timeoutValue(value("timeout"));
        if (!m_timeout)
            return bad(QStringLiteral("--timeout must be whole seconds from 0 (no limit) to %1, not %2")
                           .arg(Settings::maxTimeout)
                           .arg(quoted(value("timeout"))));
    }
    m_config = value("config");
    m_companyGiven = isSet("company");
    m_company = value("company");
    m_sql = isSet("sql");
    c.firstDay = DayNumber::fromDate(m_firstDay);
    c.lastDay = DayNumber::fromDate(m_lastDay);
    c.endOfDay = isSet("end-of-day");
    return std::nullopt;
}

// Text for the message only; the test itself is DayNumber::writable(), and the two have to name
// the same range.
QString HeadlessCommand::writableDates()
{
    return QStringLiteral("01.01.0001 to 31.12.9999");
}

// Reads the three outputs in one loop over their name, path and standard output flag. An absent
// option leaves an empty path, which checkOutputs() skips as not asked for, so an empty value that
// was given is refused here.
HeadlessCommand::Status HeadlessCommand::readOutputs()
{
    const QCommandLineParser &p = m_parser;
    const auto value = [&](const char *name) { return p.value(QLatin1String(name)); };
    const auto isSet = [&](const char *name) { return p.isSet(QLatin1String(name)); };
    QStringList toStdout;
    for (const auto &[o, file, toOut] : {std::tuple{"csv", &m_csv, &m_csvToStdout},
                                       std::tuple{"pdf", &m_pdf, &m_pdfToStdout},
                                       std::tuple{"xlsx", &m_xlsx, &m_xlsxToStdout}}) {
        if (isSet(o) && value(o).isEmpty())
            return bad(QStringLiteral("--%1 needs a file name, or \"-\"").arg(QLatin1String(o)));
        *file = isSet(o) ? value(o) : QString();
        *toOut = *file == QLatin1String("-");
        if (*toOut)
            toStdout << QStringLiteral("--%1 -").arg(QLatin1String(o));
    }
    // m_stdout holds the bytes of one output, so "--csv - --xlsx -" is refused with both options
    // named.
    if (toStdout.size() > 1)
        return bad(QStringLiteral("%1 and %2 cannot both write to standard output").arg(toStdout.at(0), toStdout.at(1)));
    if (isSet("csv-dialect")) {
        const std::optional<TableExport::Dialect> d = TableExport::dialectNamed(value("csv-dialect"));
        if (!d)
            return bad(QStringLiteral("--csv-dialect must be rfc or excel-ru, not %1").arg(quoted(value("csv-dialect"))));
        if (!isSet("csv"))
            return bad(QStringLiteral("--csv-dialect needs --csv"));
        m_csvDialect = *d;
    }
    return std::nullopt;
}

// Names the output that goes to standard output. It falls through to xlsx, so the answer means
// something only when one of the three flags is set.
QString HeadlessCommand::stdoutOption() const
{
    return m_csvToStdout ? QStringLiteral("csv") : m_pdfToStdout ? QStringLiteral("pdf") : QStringLiteral("xlsx");
}

HeadlessCommand::Status HeadlessCommand::loadSettings()
{
    QString why;
    if (!Settings::load(m_config, &m_settings, &why))
        return failed(why);
    if (!m_settings.warning.isEmpty())
        StderrErrors::write(m_settings.warning + QLatin1Char('\n'));
    // The option wins over the settings, even with 0: "--timeout 0" lifts a limit of 30 seconds
    // set there. Without the option the settings' own value is used.
    DatabaseThread::setTimeLimit(m_timeout ? *m_timeout : m_settings.timeoutSeconds);
    return std::nullopt;
}

// No output goes over the database or the settings, whatever way it is named. Standard
// output too: `>> calls.db` would append the texts to the database.
HeadlessCommand::Status HeadlessCommand::checkOutputs()
{
    // Must run after loadSettings(), since the list of protected files is taken from m_settings.
    const QStringList kept = OutputFile::protectedFiles(m_settings);
    const auto keptWhat = [&](const QString &file) {
        return file == m_settings.sourceFile ? QStringLiteral("the settings file")
                                             : QStringLiteral("a file of the database");
    };
    for (const auto &[option, file] : {std::pair{"csv", &m_csv}, std::pair{"pdf", &m_pdf}, std::pair{"xlsx", &m_xlsx}}) {
        if (file->isEmpty() || *file == QLatin1String("-"))
            continue;
        const QString kept1 = OutputFile::protectedMatch(*file, kept);
        if (!kept1.isEmpty())
            return refused(QStringLiteral("--%1 %2 would write over %3, %4; choose another file")
                               .arg(QLatin1String(option), *file, kept1, keptWhat(kept1)));
        // A second check on the named file: an empty answer means that no such link was found,
        // otherwise the link itself is named in the message.
        const QString link = OutputFile::untrustedLink(*file);
        if (!link.isEmpty())
            return refused(QStringLiteral("--%1 %2 goes through %3, another user's symbolic link in a shared "
                                          "folder; choose another file")
                               .arg(QLatin1String(option), *file, link));
    }
    const QString stdoutFile = OutputFile::protectedMatch(STDOUT_FILENO, kept);
    if (!stdoutFile.isEmpty())
        return refused(QStringLiteral("standard output is %1, %2").arg(stdoutFile, keptWhat(stdoutFile)));
    return std::nullopt;
}

HeadlessCommand::Status HeadlessCommand::connect()
{
    QString why;
    if (!m_database.load(m_settings, &m_connector, nullptr, &m_errors, &why, CallDatabase::InitialResult::LeftClosed))
        return failed(why);
    return std::nullopt;
}

HeadlessCommand::Status HeadlessCommand::chooseCompany()
{
    // Without --company the report is on holding 1; a database without it has no company to
    // report on, and a report of no company's calls would look like a quiet week.
    m_choices.companyKey = m_session.companyKey(m_companyGiven ? m_company : m_session.companyName(qlonglong(1)));
    // A null key means that the name led to no holding. Which message follows depends on whether
    // the name came from the command line or from holding 1.
    if (!m_choices.companyKey.isNull())
        return std::nullopt;
    if (!m_companyGiven)
        return refused(QStringLiteral("--company is not given and there is no holding 1 to report on; %1; name "
                                      "one with --company")
                           .arg(holdingsText()));
    return refused(QStringLiteral("--company %1 names no holding; %2").arg(quoted(m_company), holdingsText()));
}

// Ends the messages of chooseCompany() with a hint: up to ten holdings by name, more by number.
// For 11 the loop condition fails at once and no name is read.
QString HeadlessCommand::holdingsText() const
{
    QStringList names;
    const int n = m_database.holdings()->rowCount();
    for (int r = 0; r < n && n <= 10; ++r)
        names << quoted(m_database.holdings()->value(r, QStringLiteral("NAME")).toString());
    if (n == 0)
        return QStringLiteral("there are no holdings");
    if (n <= 10)
        return QStringLiteral("the holdings are: %1").arg(names.join(QStringLiteral(", ")));
    return QStringLiteral("there are %1 holdings").arg(n);
}

HeadlessCommand::Status HeadlessCommand::completeChoices()
{
    // The session gets the choices and the filter values that readChoices() worked out, and its
    // own copy is taken back, so later steps see the choices the session works with. The company
    // key has to be set before this.
    m_session.begin(m_choices, m_filters);
    m_choices = m_session.choices();
    return std::nullopt;
}

// Returns a status whether or not the write succeeds, so a caller that passes it on ends the
// command here. Each statement is printed as its lines, an empty line, then name=value for each
// bind, with nothing after the sign for a null.
HeadlessCommand::Status HeadlessCommand::printStatements(const QList<Statement> &statements)
{
    QString text;
    for (const Statement &s : statements) {
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        for (const QString &line : s.lines)
            text += line + QLatin1Char('\n');
        text += QLatin1Char('\n');
        // A bound text stays on its own line, whatever it holds.
        for (const BoundValue &b : s.binds)
            text += b.name + QLatin1Char('=') + (b.value.isNull() ? QString() : TerminalText::inLine(b.value.toString()))
                + QLatin1Char('\n');
    }
    QString why;
    return OutputFile::write(QStringLiteral("-"), TerminalText::lines(text).toUtf8(), &why) ? 0 : failed(why);
}

// For "-" the bytes replace whatever m_stdout held and wait for finish(); a file is written at
// once. setTexts() fills the same field, so of the two the later call wins.
HeadlessCommand::Status HeadlessCommand::writeOutput(const QString &target, const QByteArray &bytes)
{
    QString why;
    if (target == QLatin1String("-"))
        m_stdout = bytes;
    else if (!OutputFile::write(target, bytes, &why))
        return failed(why);
    return std::nullopt;
}

HeadlessCommand::Status HeadlessCommand::writeXlsxBook(const TableExport::Book &book)
{
    QByteArray bytes;
    QString why;
    // The workbook is made in memory first, so a failure here leaves the target file untouched.
    if (!TableExport::xlsx(book, &bytes, &why))
        return failed(why);
    return writeOutput(m_xlsx, bytes);
}

void HeadlessCommand::setTexts(const QString &text)
{
    m_stdout = TerminalText::lines(text).toUtf8();
}

// Writes the held output in one go. A failed write gives status 1, so a caller does not take a
// cut-off output for a finished one.
int HeadlessCommand::finish()
{
    QString why;
    return OutputFile::write(QStringLiteral("-"), m_stdout, &why) ? 0 : failed(why);
}
