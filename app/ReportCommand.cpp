#include "app/ReportCommand.h"

#include "data/Connector.h"
#include "data/ErrorDisplay.h"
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
#include <QFile>
#include <QSaveFile>
#include <QTextStream>

#include <cmath>

namespace {

class StreamErrors : public ErrorDisplay
{
public:
    explicit StreamErrors(QTextStream &err) : m_err(err) {}
    void showDbError(const DbError &e) override
    {
        m_err << e.text() << Qt::endl;
    }
    void showMessage(const QString &text) override { m_err << text << Qt::endl; }

private:
    QTextStream &m_err;
};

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
        "  --trunk T, --route R, --calling N, --called TEXT   the four filters\n"
        "  --company NAME           the company; default the name of holding 1\n"
        "  --sql                    print the statement and its bound values; do not run it\n"
        "  --csv FILE               also write the rows as CSV; \"-\" writes them to standard output\n"
        "  --pdf FILE               also write the printed report as PDF\n");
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

int ReportCommand::run(const QStringList &args, QTextStream &out, QTextStream &err)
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

    const auto bad = [&](const QString &why) {
        err << "ats-report report: " << why << "\n" << usage();
        err.flush();
        return 2;
    };
    if (!p.parse(QStringList{QStringLiteral("ats-report")} + args))
        return bad(p.errorText());
    if (p.isSet(help)) {
        out << usage();
        return 0;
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

    ConnectionSettings settings;
    QString why;
    if (!Settings::load(p.value(config), &settings, &why)) {
        err << why << Qt::endl;
        return 1;
    }
    if (!settings.warning.isEmpty())
        err << settings.warning << Qt::endl;

    StreamErrors errors(err);
    SqlConnector connector;
    TDMC dmc;
    if (!dmc.load(settings, &connector, nullptr, &errors, &why)) {
        err << why << Qt::endl;
        return 1;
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
    c.companyKey = dmc.holdingKey(p.isSet(company) ? p.value(company) : dmc.holdingName(1));
    const DayCount::Result days = DayCount::compute(c.firstDay, c.lastDay, c.excluded);
    c.dayCount = days.text;
    c.timeOfDay = Clock::now().time();

    const Statement st = StatementBuilder::build(c);
    if (p.isSet(sql)) {
        for (const QString &line : st.lines)
            out << line << "\n";
        out << "\n";
        for (const BoundValue &b : st.binds)
            out << b.name << "=" << (b.value.isNull() ? QString() : b.value.toString()) << "\n";
        out.flush();
        if (!st.bindError.isEmpty()) {
            err << st.bindError << Qt::endl;
            return 1;
        }
        return 0;
    }
    if (!st.bindError.isEmpty()) {
        err << st.bindError << Qt::endl;
        return 1;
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

    const bool csvToStdout = p.value(csv) == QLatin1String("-");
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
        if (csvToStdout) {
            out << text;
        } else {
            QSaveFile f(p.value(csv));
            if (!f.open(QIODevice::WriteOnly) || f.write(text.toUtf8()) < 0 || !f.commit()) {
                err << QStringLiteral("Не удалось записать файл %1: %2").arg(p.value(csv), f.errorString())
                    << Qt::endl;
                return 1;
            }
        }
    }
    if (p.isSet(pdf)) {
        // The printed document of the report kind, from the same rows and variables.
        PrintReports reports(q);
        Report &report = reports.choose(c.kind);
        PrintReports::setVariables(report, c.calling, c.trunk, firstDay, lastDay, c.callCount);
        PreparedDocument document;
        ReportError re;
        if (!reports.loadError.isEmpty() || !report.prepare(&document, &re)) {
            err << (reports.loadError.isEmpty() ? re.text() : reports.loadError) << Qt::endl;
            return 1;
        }
        QString why;
        if (!writePdf(document, p.value(pdf), &why)) {
            err << why << Qt::endl;
            return 1;
        }
    }
    if (!csvToStdout) {
        const auto t = Totals::compute(*q, c.callCount);
        if (c.kind == ReportChoices::HourOfDay)
            out << days.caption << "\n";
        out << Totals::rowCountText(q->rowCount()) << "\n";
        if (t)
            out << t->totalIn << "\n" << t->totalOut << "\n";
        else
            out << QStringLiteral("Всего входящих:") << "\n" << QStringLiteral("Всего исходящих:") << "\n";
    }
    out.flush();
    return 0;
}
