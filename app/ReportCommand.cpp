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
#include "report/DayCount.h"
#include "report/DayNumber.h"
#include "report/StatementBuilder.h"
#include "report/Totals.h"

#include <QCommandLineParser>

#include <cmath>
#include <cstdio>

#include <unistd.h>

namespace {

void toStderr(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

class StderrErrors : public ErrorDisplay
{
public:
    void showDbError(const DbError &e) override { toStderr(e.text() + QLatin1Char('\n')); }
    void showMessage(const QString &text) override { toStderr(text + QLatin1Char('\n')); }
};

// An operator's text in a message: quoted, a pasted page by its beginning only.
QString quoted(const QString &text)
{
    return QLatin1Char('"') + (text.size() > 60 ? text.left(60) + QStringLiteral("…") : text) + QLatin1Char('"');
}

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

} // namespace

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

QString ReportCommand::csvField(const QString &text)
{
    if (text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('"')) || text.contains(QLatin1Char('\n'))
        || text.contains(QLatin1Char('\r'))) {
        QString q = text;
        q.replace(QLatin1Char('"'), QLatin1String("\"\""));
        return QLatin1Char('"') + q + QLatin1Char('"');
    }
    return text;
}

QString ReportCommand::csvValue(const QVariant &v)
{
    if (v.isNull())
        return QString();
    switch (v.typeId()) {
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    case QMetaType::Double: {
        const double d = v.toDouble();
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15)
            return QString::number(qint64(d));
        return QString::number(d, 'g', 15);
    }
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Int:
        return QString::number(v.toLongLong());
    default:
        return v.toString();
    }
}

int ReportCommand::run(const QStringList &args)
{
    QCommandLineParser p;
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

    // Bad usage: the reason, then how the command is used.
    const auto bad = [](const QString &why) {
        toStderr(QStringLiteral("ats-report report: ") + why + QLatin1Char('\n') + usage());
        return 2;
    };
    // A value the settings or the database rule out: the reason alone.
    const auto refused = [](const QString &why) {
        toStderr(QStringLiteral("ats-report report: ") + why + QLatin1Char('\n'));
        return 2;
    };
    const auto failed = [](const QString &why) {
        toStderr(why + QLatin1Char('\n'));
        return 1;
    };
    // The parser's error is taken before Qt's Russian translations are installed: it is a
    // usage error, and those the command gives in English.
    const bool parsed = p.parse(QStringList{QStringLiteral("ats-report")} + args);
    const QString parseError = parsed ? QString() : p.errorText();
    Startup::setUpLocaleAndFonts();
    if (!parsed)
        return bad(parseError);
    QStringList seen;
    for (const QString &name : p.optionNames()) {
        const QString option = name == QLatin1String("h") ? QStringLiteral("help") : name;
        if (seen.contains(option))
            return bad(QStringLiteral("--%1 is given more than once").arg(option));
        seen << option;
    }
    if (p.isSet(help)) {
        QString why;
        return OutputFile::write(QStringLiteral("-"), usage().toUtf8(), &why) ? 0 : failed(why);
    }
    if (!p.positionalArguments().isEmpty())
        return bad(QStringLiteral("unexpected argument: %1").arg(p.positionalArguments().constFirst()));

    ReportChoices c;
    const QString k = p.value(kind);
    if (k == QLatin1String("hour"))
        c.kind = ReportChoices::HourOfDay;
    else if (k == QLatin1String("day"))
        c.kind = ReportChoices::DayByDay;
    else
        return bad(QStringLiteral("--kind must be hour or day, not \"%1\"").arg(k));
    if (!parseExclude(p.value(exclude), &c.excluded))
        return bad(QStringLiteral("--exclude takes mon,tue,wed,thu,fri,sat,sun, not \"%1\"").arg(p.value(exclude)));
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
    QDate firstDay, lastDay;
    if (!day(from, &firstDay))
        return bad(QStringLiteral("--from must be a date DD.MM.YYYY, not \"%1\"").arg(p.value(from)));
    if (!day(to, &lastDay))
        return bad(QStringLiteral("--to must be a date DD.MM.YYYY, not \"%1\"").arg(p.value(to)));
    if (lastDay < firstDay)
        return bad(QStringLiteral("--to %1 is before --from %2")
                       .arg(lastDay.toString(QStringLiteral("dd.MM.yyyy")), firstDay.toString(QStringLiteral("dd.MM.yyyy"))));
    // The number filters as the statement builder binds them; an empty text is no filter.
    for (const QCommandLineOption *o : {&trunk, &route, &calling}) {
        const QString v = p.value(*o);
        if (!v.isEmpty() && !StatementBuilder::parseNumber(v))
            return bad(QStringLiteral("--%1 must be a whole number, not %2").arg(o->names().constFirst(), quoted(v)));
    }
    for (const QCommandLineOption *o : {&csv, &pdf}) {
        if (p.isSet(*o) && p.value(*o).isEmpty())
            return bad(QStringLiteral("--%1 needs a file name, or \"-\"").arg(o->names().constFirst()));
    }
    const bool csvToStdout = p.value(csv) == QLatin1String("-");
    const bool pdfToStdout = p.value(pdf) == QLatin1String("-");
    if (csvToStdout && pdfToStdout)
        return bad(QStringLiteral("--csv - and --pdf - cannot both write to standard output"));

    ConnectionSettings settings;
    QString why;
    if (!Settings::load(p.value(config), &settings, &why))
        return failed(why);
    if (!settings.warning.isEmpty())
        toStderr(settings.warning + QLatin1Char('\n'));

    // No output goes over the database or the settings, whatever way it is named. Standard
    // output too: `>> calls.db` would append the texts to the database.
    const QStringList kept = OutputFile::protectedFiles(settings);
    const auto keptWhat = [&](const QString &file) {
        return file == settings.sourceFile ? QStringLiteral("the settings file") : QStringLiteral("a file of the database");
    };
    for (const QCommandLineOption *o : {&csv, &pdf}) {
        if (!p.isSet(*o) || p.value(*o) == QLatin1String("-"))
            continue;
        const QString file = OutputFile::protectedMatch(p.value(*o), kept);
        if (!file.isEmpty())
            return refused(QStringLiteral("--%1 %2 would write over %3, %4; choose another file")
                               .arg(o->names().constFirst(), p.value(*o), file, keptWhat(file)));
    }
    const QString stdoutFile = OutputFile::protectedMatch(STDOUT_FILENO, kept);
    if (!stdoutFile.isEmpty())
        return refused(QStringLiteral("standard output is %1, %2").arg(stdoutFile, keptWhat(stdoutFile)));

    StderrErrors errors;
    SqlConnector connector;
    TDMC dmc;
    if (!dmc.load(settings, &connector, nullptr, &errors, &why))
        return failed(why);

    if (p.isSet(company)) {
        c.companyKey = dmc.holdingKey(p.value(company));
        if (c.companyKey.isNull()) {
            QStringList names;
            const int n = dmc.QHoldings->rowCount();
            for (int r = 0; r < n && n <= 10; ++r)
                names << quoted(dmc.QHoldings->value(r, QStringLiteral("NAME")).toString());
            QString which;
            if (n == 0)
                which = QStringLiteral("there are no holdings");
            else if (n <= 10)
                which = QStringLiteral("the holdings are: %1").arg(names.join(QStringLiteral(", ")));
            else
                which = QStringLiteral("there are %1 holdings").arg(n);
            return refused(QStringLiteral("--company %1 names no holding; %2").arg(quoted(p.value(company)), which));
        }
    } else {
        c.companyKey = dmc.holdingKey(dmc.holdingName(1));
    }

    const QDate today = Clock::today();
    c.firstDay = DayNumber::fromDate(firstDay);
    c.lastDay = DayNumber::fromDate(lastDay);
    // Like the window: a period that ended before today runs to the end of its last day.
    c.endOfDay = p.isSet(endOfDay) || today > DayNumber::toDate(c.lastDay);
    c.callCount = p.isSet(calls);
    c.trunk = p.value(trunk);
    c.route = p.value(route);
    c.calling = p.value(calling);
    c.called = p.value(called);
    const DayCount::Result days = DayCount::compute(c.firstDay, c.lastDay, c.excluded);
    c.dayCount = days.text;
    c.timeOfDay = Clock::now().time();

    const Statement st = StatementBuilder::build(c);
    // The filters were checked above; this is the builder's own word on them.
    if (!st.bindError.isEmpty())
        return refused(st.bindError);
    // What goes to standard output, written at the end in one checked write.
    QByteArray stdoutBytes;
    if (p.isSet(sql)) {
        QString text;
        for (const QString &line : st.lines)
            text += line + QLatin1Char('\n');
        text += QLatin1Char('\n');
        for (const BoundValue &b : st.binds)
            text += b.name + QLatin1Char('=') + (b.value.isNull() ? QString() : b.value.toString()) + QLatin1Char('\n');
        return OutputFile::write(QStringLiteral("-"), text.toUtf8(), &why) ? 0 : failed(why);
    }

    ResultQuery *q = dmc.OCIQuery2;
    q->close();
    q->setSql(st.text());
    q->setBinds(st.binds);
    DbError e;
    if (!q->open(&e)) {
        errors.showDbError(e);
        return 1;
    }

    if (p.isSet(csv)) {
        QString text;
        QStringList header;
        for (const QString &name : q->columnNames())
            header << csvField(name);
        text += header.join(QLatin1Char(',')) + QLatin1String("\r\n");
        for (int r = 0; r < q->rowCount(); ++r) {
            QStringList fields;
            for (int col = 0; col < q->columnCount(); ++col)
                fields << csvField(csvValue(q->value(r, col)));
            text += fields.join(QLatin1Char(',')) + QLatin1String("\r\n");
        }
        if (csvToStdout)
            stdoutBytes = text.toUtf8();
        else if (!OutputFile::write(p.value(csv), text.toUtf8(), &why))
            return failed(why);
    }
    if (p.isSet(pdf)) {
        // The printed document of the report kind, from the same rows and variables.
        PrintReports reports(q);
        Report &report = reports.choose(c.kind);
        PrintReports::setVariables(report, c.calling, c.trunk, firstDay, lastDay, c.callCount);
        PreparedDocument document;
        ReportError re;
        if (!reports.loadError.isEmpty() || !report.prepare(&document, &re))
            return failed(reports.loadError.isEmpty() ? re.text() : reports.loadError);
        QByteArray bytes;
        if (!renderPdf(document, &bytes, &why))
            return failed(why);
        if (pdfToStdout)
            stdoutBytes = bytes;
        else if (!OutputFile::write(p.value(pdf), bytes, &why))
            return failed(why);
    }
    if (!csvToStdout && !pdfToStdout) {
        QString text;
        const auto t = Totals::compute(*q, c.callCount);
        if (c.kind == ReportChoices::HourOfDay)
            text += days.caption + QLatin1Char('\n');
        text += Totals::rowCountText(q->rowCount()) + QLatin1Char('\n');
        if (t)
            text += t->totalIn + QLatin1Char('\n') + t->totalOut + QLatin1Char('\n');
        else
            text += QStringLiteral("Всего входящих:\nВсего исходящих:\n");
        stdoutBytes = text.toUtf8();
    }
    return OutputFile::write(QStringLiteral("-"), stdoutBytes, &why) ? 0 : failed(why);
}
