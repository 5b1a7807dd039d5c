// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/headless/TrafficCommand.h"

#include "app/headless/DocumentWriters.h"
#include "app/headless/HeadlessCommand.h"
#include "report/Clock.h"
#include "report/DayNumber.h"
#include "report/traffic/ForecastOutput.h"
#include "report/traffic/LossTarget.h"
#include "report/traffic/TrafficForecast.h"
#include "report/traffic/TrafficOutput.h"
#include "report/traffic/TrafficRun.h"
#include "report/traffic/TrafficSummary.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {

// Answers the traffic command in one of two ways: the analysis of a period or, with --forecast, a
// capacity forecast. parse() turns the arguments into members, and TrafficCommand::run then asks
// forecasting() which of two lists of steps to hand to HeadlessCommand::run. In both lists the
// choices are completed first, then the statement is built, the database run made and the output
// written. The run leaves its figures in m_result and m_earlier, or in m_forecast, and the writing
// steps format those figures without a run of their own. A step returns std::nullopt when there is
// nothing to stop for, and 1 when the database run failed.
class Command : public HeadlessCommand
{
public:
    Command() : HeadlessCommand(QStringLiteral("traffic"), TrafficCommand::usage()) {}

    Status parse(const QStringList &args);
    Status warnTrunks();
    Status buildStatements();
    Status runAnalysis();
    Status writeTexts();
    Status writeCsv();
    Status writeXlsx();
    Status writePdf();

    // --forecast N: the N months' busy-hour traffic and its line, in place of the analysis.
    bool forecasting() const { return m_forecastMonths > 0; }
    Status parseForecast(const QCommandLineOption &option);
    Status checkForecastMonths() const;
    Status chooseMonths();
    Status buildForecastStatement();
    Status runForecast();
    Status writeForecastTexts();
    Status writeForecastCsv();
    Status writeForecastXlsx();
    Status writeForecastPdf();

private:
    // A share, not a percent: 0.01 is the 1 % that usage() names as the default. Both kinds of run
    // take it as their loss target.
    double m_loss = 0.01;
    // parse() sets 4 or 52 and nothing else does, so the writers may test for 4 and take a
    // comparison with another value as 52 weeks.
    int m_compareWeeks = 0; // 0: no comparison
    bool m_json = false;
    // Filled in by buildStatements(), and just for a comparison; runAnalysis() and writeTexts()
    // read it under the same condition, so that step has to come before them.
    ReportChoices m_earlierChoices;
    TrafficResult m_result;
    // Filled once the second run has succeeded. The writers test this rather than m_compareWeeks
    // and pass a null pointer when it is empty.
    std::optional<TrafficResult> m_earlier;
    QDateTime m_ranAt; // when the analysis finished, by the program's clock
    // Set at the very end of parseForecast(), so a refused --forecast leaves it 0, and
    // TrafficCommand::run then takes the analysis list together with the failed status.
    int m_forecastMonths = 0; // 0: no forecast
    TrafficForecast::Result m_forecast;
};

// Stops at the first argument it refuses and returns that status. The order counts: the options
// are looked up in m_parser, so parseOptions() comes first, and the comparison counts back from
// m_choices.firstDay, so it stands after readChoices().
Command::Status Command::parse(const QStringList &args)
{
    // The third argument names the option's value, and in Qt that is what makes an option expect
    // one; --json has none and is a plain switch.
    const QCommandLineOption loss(QStringLiteral("loss"), QString(), QStringLiteral("P"));
    const QCommandLineOption compare(QStringLiteral("compare"), QString(), QStringLiteral("WHAT"));
    const QCommandLineOption json(QStringLiteral("json"));
    const QCommandLineOption forecast(QStringLiteral("forecast"), QString(), QStringLiteral("N"));
    if (const Status s = parseOptions(args, {loss, compare, json, forecast}))
        return s;
    // Ahead of readChoices(), so that --forecast beside --period, --from or --to is answered with
    // the message about the clash before the choices are read.
    if (const Status s = parseForecast(forecast))
        return s;
    if (const Status s = readChoices())
        return s;
    if (const Status s = checkForecastMonths())
        return s;
    if (m_parser.isSet(loss)) {
        // With Bare::Share a number without a percent sign is meant as a share: 0.01 and 1% name
        // the same target.
        const std::optional<double> p = LossTarget::parse(m_parser.value(loss), LossTarget::Bare::Share);
        if (!p)
            return bad(QStringLiteral("--loss must be a share between 0 and 1 such as 0.01 or 1e-3, or a percent "
                                      "such as 1%, not %1")
                           .arg(quoted(m_parser.value(loss))));
        m_loss = *p;
    }
    if (m_parser.isSet(compare)) {
        const QString what = m_parser.value(compare);
        if (what == QLatin1String("weeks"))
            m_compareWeeks = 4;
        else if (what == QLatin1String("year"))
            m_compareWeeks = 52;
        else
            return bad(QStringLiteral("--compare must be weeks or year, not %1").arg(quoted(what)));
        // Whole weeks, so a day is set against the same day of the week: "weeks" takes 4 * 7 = 28
        // days off and "year" 52 * 7 = 364, not a calendar year. From day number 45000 that gives
        // 44972 or 44636. The factor is widened to qint64 so that the product is reckoned in the
        // type of the day numbers.
        const QDate earlierFirst = DayNumber::toDate(m_choices.firstDay - 7 * qint64(m_compareWeeks));
        // Tested while parsing, before the step that connects, so that a period too early for its
        // earlier twin is told as a bad argument and not met halfway through the run.
        if (!DayNumber::writable(earlierFirst))
            return bad(QStringLiteral("--compare %1 goes back %2 weeks from %3, outside the dates %4")
                           .arg(what)
                           .arg(m_compareWeeks)
                           .arg(m_firstDay.toString(QStringLiteral("dd.MM.yyyy")), writableDates()));
    }
    m_json = m_parser.isSet(json);
    // The JSON takes the place of the texts, and those give way when a document goes to standard
    // output. With "--json --csv -" the JSON would have nowhere to go, so the pair is refused.
    if (m_json && !textsToStdout())
        return bad(QStringLiteral("--json and --%1 - cannot both write to standard output").arg(stdoutOption()));
    return std::nullopt;
}

// Runs right after loadSettings in both lists. The warning goes to standard error, where it cannot
// mix with a JSON object or a document on standard output, and it does not end the command.
Command::Status Command::warnTrunks()
{
    if (!m_settings.trunksWarning.isEmpty())
        StderrErrors::write(m_settings.trunksWarning + QLatin1Char('\n'));
    return std::nullopt;
}

// The statements are run by the analysis itself; here they are built for --sql, and the
// builder has its word on the filters before anything runs.
Command::Status Command::buildStatements()
{
    QList<Statement> statements{TrafficRun::statement(m_choices)};
    if (m_compareWeeks > 0) {
        // Made from m_choices as completeChoices() left them, and kept in the member, so that
        // runAnalysis() queries the same earlier period that --sql prints.
        m_earlierChoices = TrafficRun::earlier(m_choices, m_compareWeeks);
        statements << TrafficRun::statement(m_earlierChoices);
    }
    if (!statements.constFirst().bindError.isEmpty())
        return refused(statements.constFirst().bindError);
    // With --sql the status of printStatements() becomes the status of this step; without it the
    // step has nothing to print.
    return m_sql ? printStatements(statements) : std::nullopt;
}

// Runs the period and, for a comparison, the earlier one with the same options, so both are
// measured against one loss target and one set of channel counts. If either run fails, the
// database error is shown and the step ends with 1; m_earlier is then still empty.
Command::Status Command::runAnalysis()
{
    TrafficRun::Options options;
    options.lossTarget = m_loss;
    options.channels = m_settings.trunkChannels;
    const QString connection; // the program's
    const TrafficRun::Outcome out = TrafficRun::run(connection, m_choices, options);
    if (!out.ran) {
        m_errors.showDbError(out.error);
        return 1;
    }
    m_result = out.result;
    if (m_compareWeeks > 0) {
        const TrafficRun::Outcome before = TrafficRun::run(connection, m_earlierChoices, options);
        if (!before.ran) {
            m_errors.showDbError(before.error);
            return 1;
        }
        m_earlier = before.result;
    }
    // Read after the second run too, so the time that writePdf() passes on covers the comparison
    // as well.
    m_ranAt = Clock::now();
    return std::nullopt;
}

// Prepares what goes to standard output: the JSON straight into m_stdout, the texts through
// setTexts(). When a document has taken standard output it prepares neither and the command goes
// on to the document.
Command::Status Command::writeTexts()
{
    if (!textsToStdout())
        return std::nullopt;
    if (m_json) {
        // The optional becomes a plain pointer, null for no comparison. It points into the member,
        // which outlives the call.
        m_stdout = TrafficOutput::json(m_result, m_earlier ? &*m_earlier : nullptr, m_choices,
                                       m_session.companyName(m_choices.companyKey));
        return std::nullopt;
    }
    QStringList lines = TrafficSummary::textLines(m_result);
    if (m_earlier) {
        const QString dates = DayNumber::toDate(m_earlierChoices.firstDay).toString(QStringLiteral("dd.MM.yyyy"))
            + QStringLiteral("–") + DayNumber::toDate(m_earlierChoices.lastDay).toString(QStringLiteral("dd.MM.yyyy"));
        lines << (m_compareWeeks == 4 ? QStringLiteral("Для сравнения, на 4 недели раньше (%1):")
                                      : QStringLiteral("Для сравнения, на 52 недели раньше (%1):"))
                     .arg(dates)
              << TrafficSummary::textLines(*m_earlier);
    }
    lines << TrafficSummary::carriedNote();
    // One such note at most is shown: that of the main period or, if it has none, that of the
    // earlier one.
    QString records = TrafficSummary::recordsNote(m_result);
    if (records.isEmpty() && m_earlier)
        records = TrafficSummary::recordsNote(*m_earlier);
    if (!records.isEmpty())
        lines << records;
    // join() puts line ends between the lines only, so the last one is added here.
    setTexts(lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    return std::nullopt;
}

// The hour profile, an empty line, the trunk table.
Command::Status Command::writeCsv()
{
    // Without --csv the step does nothing and reports success, which lets it stand in the list
    // whatever was asked. The other document steps open with the same test.
    if (m_csv.isEmpty())
        return std::nullopt;
    return writeOutput(m_csv, TrafficOutput::csv(m_result, m_csvDialect));
}

// The summary, the hour profile and the trunk table, and the choices in a sheet of their own.
Command::Status Command::writeXlsx()
{
    if (m_xlsx.isEmpty())
        return std::nullopt;
    // With no comparison this reads as 52 weeks, since m_compareWeeks is then 0, so it has a
    // meaning just beside m_earlier: parameters() gets an empty text instead, and book() gets the
    // title next to a null pointer.
    const QString earlierTitle =
        m_compareWeeks == 4 ? QStringLiteral("4 недели ранее") : QStringLiteral("52 недели ранее");
    const QList<QPair<QString, QString>> parameters = TrafficOutput::parameters(
        m_choices, m_session.companyName(m_choices.companyKey), m_loss, m_earlier ? earlierTitle : QString());
    const TableExport::Book book = TrafficOutput::book(m_result, m_earlier ? &*m_earlier : nullptr, earlierTitle,
                                                       parameters);
    return writeXlsxBook(book);
}

// The page is built whole in memory before writeOutput() gets it, so a layout that fails ends the
// step through failed() with nothing handed on for the file.
Command::Status Command::writePdf()
{
    if (m_pdf.isEmpty())
        return std::nullopt;
    // The page the window's "Анализ нагрузки…" prints, from the same figures.
    QByteArray bytes;
    QString why;
    // The number of weeks is passed as 0 when there is no earlier result, so that it and the
    // pointer agree.
    if (!DocumentWriters::trafficPdf(m_choices, m_result, m_earlier ? &*m_earlier : nullptr,
                                     m_earlier ? m_compareWeeks : 0, m_session.companyName(m_choices.companyKey),
                                     m_ranAt, &bytes, &why))
        return failed(why);
    return writeOutput(m_pdf, bytes);
}

// Without the option it returns at once, and forecasting() stays false. Otherwise it looks for
// options that clash before it reads the number, so a clash is told even when the number is bad
// too.
Command::Status Command::parseForecast(const QCommandLineOption &option)
{
    if (!m_parser.isSet(option))
        return std::nullopt;
    // The forecast takes its months from the clock in chooseMonths(), so an option that sets or
    // compares a period would contradict it. The message names the first one found in this order.
    for (const char *other : {"period", "from", "to", "compare"}) {
        if (m_parser.isSet(QLatin1String(other)))
            return bad(QStringLiteral("--forecast cannot be given with --%1").arg(QLatin1String(other)));
    }
    const QString text = m_parser.value(option);
    bool ok = false;
    const int n = text.toInt(&ok);
    // toInt() by itself also takes a sign and blanks around the number, so "+12" and " 12" would
    // pass; here they are refused. The test for an empty text is needed because all_of() is true
    // of no characters.
    const bool digits = !text.isEmpty() && std::all_of(text.cbegin(), text.cend(), [](QChar ch) {
        return ch >= QLatin1Char('0') && ch <= QLatin1Char('9');
    });
    // A number too long for an int passes the digit test but leaves ok false. By the limits
    // usage() gives, 3 and 120 are taken, 2 and 121 are not.
    if (!digits || !ok || n < TrafficForecast::minMonths || n > TrafficForecast::maxMonths)
        return bad(QStringLiteral("--forecast must be a whole number of months from %1 to %2, not %3")
                       .arg(TrafficForecast::minMonths)
                       .arg(TrafficForecast::maxMonths)
                       .arg(quoted(text)));
    m_forecastMonths = n;
    return std::nullopt;
}

// The months end with the last complete one before the day of the clock, set by now.
Command::Status Command::checkForecastMonths() const
{
    if (!forecasting())
        return std::nullopt;
    const QDate today = Clock::today();
    // Counted from the 1st, since addMonths() would otherwise cut a day such as the 31st back to
    // the end of a shorter month. For example, any day in May with --forecast 3 gives 1 February:
    // the months are February, March and April.
    const QDate first = QDate(today.year(), today.month(), 1).addMonths(-m_forecastMonths);
    if (!first.isValid() || !DayNumber::writable(first))
        return bad(QStringLiteral("--forecast %1 counted from %2 goes back outside the dates %3")
                       .arg(m_forecastMonths)
                       .arg(today.toString(QStringLiteral("dd.MM.yyyy")), writableDates()));
    return std::nullopt;
}

// Replaces the choices completeChoices() left with those for the forecast's months, so it has to
// follow that step and come before buildForecastStatement() and runForecast(), which read
// m_choices.
Command::Status Command::chooseMonths()
{
    m_choices = TrafficForecast::months(m_choices, m_forecastMonths, Clock::today());
    return std::nullopt;
}

// The counterpart of buildStatements(), with the same builder and a single statement, as there is
// no comparison. Filters the builder refuses end the command here, before runForecast().
Command::Status Command::buildForecastStatement()
{
    const Statement statement = TrafficRun::statement(m_choices);
    if (!statement.bindError.isEmpty())
        return refused(statement.bindError);
    return m_sql ? printStatements({statement}) : std::nullopt;
}

// Takes the same loss target and channel counts as runAnalysis(). m_forecast and m_ranAt are set
// on success alone; a failure shows the database error and returns 1.
Command::Status Command::runForecast()
{
    TrafficRun::Options options;
    options.lossTarget = m_loss;
    options.channels = m_settings.trunkChannels;
    const TrafficForecast::Outcome out = TrafficForecast::run(QString(), m_choices, options);
    if (!out.ran) {
        m_errors.showDbError(out.error);
        return 1;
    }
    m_forecast = out.result;
    m_ranAt = Clock::now();
    return std::nullopt;
}

// Follows writeTexts() in giving way to a document on standard output and in preferring JSON. The
// texts are a heading, a line for each month, the trend of the total, a line for each trunk and a
// closing note.
Command::Status Command::writeForecastTexts()
{
    if (!textsToStdout())
        return std::nullopt;
    if (m_json) {
        m_stdout = ForecastOutput::json(m_forecast, m_choices, m_session.companyName(m_choices.companyKey));
        return std::nullopt;
    }
    // Russian numbers have a decimal comma; leaving out the group separator keeps large ones in
    // one piece, so 1234.5 comes out as "1234,5000 Эрл".
    QLocale l(QLocale::Russian, QLocale::Russia);
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    // Rounded first, so that a slope just below 0 is no "-0,0000".
    const auto erlangs = [&](double a) {
        // For -0.00003 the product is -0.3, which rounds to -0.0; dividing keeps the sign, and
        // adding 0.0 turns it into a plain 0. A value of -0.00006 rounds to -1 instead and is
        // still shown as "-0,0001".
        return l.toString(std::round(a * 1e4) / 1e4 + 0.0, 'f', 4) + QStringLiteral(" Эрл");
    };
    const TrafficForecast::Result &r = m_forecast;
    QStringList lines;
    // The list of months must not be empty here, as constFirst() and constLast() need an element.
    // Successive arg() calls fill the lowest place marks still open, so their order has to follow
    // the numbering; the "%" at the very end has no number after it and stays as the percent sign.
    lines << QStringLiteral("Прогноз по %1 мес. (%2 – %3), на %4 мес. вперёд, допустимые потери %5 %")
                 .arg(r.months.size())
                 .arg(TrafficForecast::monthText(r.months.constFirst().first),
                      TrafficForecast::monthText(r.months.constLast().first))
                 .arg(TrafficForecast::horizon)
                 .arg(TrafficSummary::percent(r.lossTarget));
    for (const TrafficForecast::Month &m : r.months)
        lines << QStringLiteral("%1: нагрузка в часы наибольшей нагрузки %2")
                     .arg(TrafficForecast::monthText(m.first), erlangs(m.busyHourErlangs));
    // The intercept is shown as the line's value in the first month, so that month counts as 0:
    // with an intercept of 2 and a slope of 0.1 the line stands at 2.5 in the sixth month.
    lines << QStringLiteral("Все звонки: рост %1 в месяц, по линии тренда в первый месяц %2")
                 .arg(erlangs(r.fit.slope), erlangs(r.fit.intercept));
    for (const TrafficForecast::Trunk &t : r.trunks) {
        // Both the trunk number and the channel count may be absent, and each absence has its own
        // wording, so the line is put together from pieces.
        QString line = t.trunk ? QStringLiteral("Транк %1: ").arg(*t.trunk) : QStringLiteral("Без номера транка: ");
        line += t.channels ? QStringLiteral("каналов %1, ").arg(*t.channels) : QStringLiteral("каналов не задано, ");
        line += QStringLiteral("рост %1 в месяц").arg(erlangs(t.fit.slope));
        // This empty branch has to come first: with no channel count there is no shortage to speak
        // of, and an empty exhaustMonth would otherwise be read as lines sufficing for the whole
        // horizon. With channels, exhaustMonth is "now", a month, or empty for no shortage in that
        // time. "now" is tested before the month because it is not empty either and would be
        // printed as one.
        if (!t.channels)
            ;
        else if (t.exhaustMonth == QLatin1String("now"))
            line += QStringLiteral(", линий не хватает уже сейчас");
        else if (!t.exhaustMonth.isEmpty())
            line += QStringLiteral(", линий не хватит с %1").arg(t.exhaustMonth);
        else
            line += QStringLiteral(", линий хватит на %1 мес.").arg(TrafficForecast::horizon);
        lines << line;
    }
    lines << TrafficSummary::carriedNote();
    setTexts(lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    return std::nullopt;
}

// The measured months, an empty line, the trunk table.
Command::Status Command::writeForecastCsv()
{
    if (m_csv.isEmpty())
        return std::nullopt;
    return writeOutput(m_csv, ForecastOutput::csv(m_forecast, m_csvDialect));
}

// m_choices holds the forecast's months by now, put there by chooseMonths(), so the parameters
// describe these and not the period completed before.
Command::Status Command::writeForecastXlsx()
{
    if (m_xlsx.isEmpty())
        return std::nullopt;
    const QList<QPair<QString, QString>> parameters = ForecastOutput::parameters(
        m_choices, m_session.companyName(m_choices.companyKey), m_loss, m_forecastMonths);
    return writeXlsxBook(ForecastOutput::book(m_forecast, parameters));
}

// Builds the bytes first and writes them after, as writePdf() does, with m_ranAt as runForecast()
// set it.
Command::Status Command::writeForecastPdf()
{
    if (m_pdf.isEmpty())
        return std::nullopt;
    QByteArray bytes;
    QString why;
    if (!DocumentWriters::forecastPdf(m_choices, m_forecast, m_session.companyName(m_choices.companyKey), m_ranAt,
                                      &bytes, &why))
        return failed(why);
    return writeOutput(m_pdf, bytes);
}

} // namespace

// Command's constructor hands this text to its base. The figures in it, such as 3 to 120 months,
// the next 36, 4 or 52 weeks and the default of 1%, are written out by hand: a change to the
// constants or to m_loss has to be repeated here.
QString TrafficCommand::usage()
{
    return QStringLiteral("Usage: ats-report traffic [--config FILE] [options]\n"
                          "The traffic the selected calls carried, in erlangs, by clock hours.\n")
        + HeadlessCommand::periodUsage() + HeadlessCommand::filtersUsage()
        + QStringLiteral(
            "  --loss P                 the share of lost calls the lines needed are counted for: 0.01,\n"
            "                           1e-3 or 1%; more than 0, less than 1; default 1%\n"
            "  --compare weeks|year     also the same figures 4 or 52 weeks earlier, with the same end\n"
            "                           moment\n"
            "  --json                   the figures as one JSON object instead of the texts, with the\n"
            "                           period {from, to, end}, the choices {company, trunk, route,\n"
            "                           calling, called, excluded}, loss_target, adpqh_erlangs,\n"
            "                           lines_needed_e520 and per trunk also busy_hour, peak_at, the\n"
            "                           high and normal loads, loss_at_channels_percent, over_channels\n"
            "                           and offered_erlangs_estimate\n"
            "  --forecast N             instead of the analysis, the capacity forecast: the busy-hour\n"
            "                           traffic of the N whole months (3 to 120) before the month of\n"
            "                           --now, its least-squares line and, for each trunk with channels,\n"
            "                           the first month of the next 36 it runs short of lines; not with\n"
            "                           --period, --from, --to or --compare\n"
            "  --csv FILE               also write the hour profile and the trunk table as CSV; \"-\"\n"
            "                           writes them to standard output\n"
            "  --csv-dialect rfc|excel-ru  the CSV's form: rfc (default) \",\" between fields and a decimal\n"
            "                           point; excel-ru \";\" and a decimal comma, UTF-8 with a byte-order\n"
            "                           mark, as a Russian spreadsheet opens it\n"
            "  --xlsx FILE              also write the summary, the hour profile and the trunk table as\n"
            "                           an Excel workbook, with the choices in a sheet of their own; \"-\"\n"
            "                           writes it to standard output\n"
            "  --pdf FILE               also write the printed traffic report as PDF; \"-\" writes it to\n"
            "                           standard output (only one of the three may go there, and then\n"
            "                           neither the texts nor the JSON do)\n"
            "Counted time: the period's days less the excluded weekdays, from 00:00 of the first day\n"
            "to the end moment (24:00 of the last day with --end-of-day or a last day before today,\n"
            "else the time of --now on it); only complete clock hours count, and a day without one\n"
            "is not counted. Each record occupies a line from start_time for inp + outp seconds;\n"
            "records from up to 24 hours before the first day, from excluded days or from before an\n"
            "hour count for their part inside counted hours. Records that began before the day\n"
            "before the first day are not read: a call longer than 24 hours that began then misses\n"
            "its part in the period. The busy hour is the clock hour of the largest mean traffic;\n"
            "ADPH and ADPQH are the mean of each day's largest hour and quarter-hour.\n"
            "Lines by E.520: enough for the normal load (ADPH with fewer than 30 days) at --loss and\n"
            "for the high load (5 busiest days) at 7 %. A trunk whose records hold more occupations\n"
            "at once than its channels, or above 100 % of them, is marked: records and settings\n"
            "disagree.\n")
        + HeadlessCommand::closingUsage();
}

// Parsing comes first because the list of steps depends on --forecast. A failed status is not
// returned here but passed on, so that HeadlessCommand::run deals with it for both lists.
int TrafficCommand::run(const QStringList &args)
{
    Command c;
    const Command::Status parsed = c.parse(args);
    if (c.forecasting())
        return HeadlessCommand::run<Command>(
            c, parsed,
            {&Command::loadSettings, &Command::warnTrunks, &Command::checkOutputs, &Command::connect,
             &Command::chooseCompany, &Command::completeChoices, &Command::chooseMonths,
             &Command::buildForecastStatement, &Command::runForecast, &Command::writeForecastTexts,
             &Command::writeForecastCsv, &Command::writeForecastXlsx, &Command::writeForecastPdf});
    // The order carries the data: a step reads what earlier ones stored. The first six steps are
    // the same in both lists, and checkOutputs stands before connect, so the outputs are looked at
    // before the database is reached. The texts are prepared before the documents are written.
    return HeadlessCommand::run<Command>(c, parsed,
                                         {&Command::loadSettings, &Command::warnTrunks, &Command::checkOutputs,
                                          &Command::connect, &Command::chooseCompany, &Command::completeChoices,
                                          &Command::buildStatements, &Command::runAnalysis, &Command::writeTexts,
                                          &Command::writeCsv, &Command::writeXlsx, &Command::writePdf});
}
