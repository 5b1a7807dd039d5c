// SPDX-License-Identifier: GPL-3.0-or-later
// The capacity forecast's page.
#include "print/PrintReports.h"

#include "print/ScriptValue.h"
#include "report/Clock.h"
#include "report/DayNumber.h"
#include "report/traffic/ForecastOutput.h"
#include "report/traffic/TrafficSummary.h"

#include <QLocale>

// Fills a report with the capacity forecast: chart lines and titles as text joined by ";",
// captions and notes as variables, and the trunk table as a data set in memory. One filling method
// serves two routes: forecast() reuses the report and rows kept by the PrintReports object, while
// prepareForecast() makes its own for a single document. Either way the report must have its
// template and data set before it is prepared. The resource initialiser stands outside any
// namespace because Q_INIT_RESOURCE cannot be used inside one.
static void initTemplateResources()
{
    Q_INIT_RESOURCE(templates);
}

namespace {

// The chart draws the limits of this many trunks at most; the table lists them all.
constexpr int chartLimits = 6;

// A chart data line: each value in Str's form, each ended by ";".
QString chartLine(const QVector<double> &values)
{
    // The separator follows the last value too: three values give three ";", and an empty list
    // gives an empty string.
    QString line;
    for (const double v : values)
        line += ScriptValue::str(v) + QLatin1Char(';');
    return line;
}

// A chart title holds no ";", which would end it.
QString chartTitle(QString text)
{
    // Thus "a;b" becomes "a,b". Left alone it would count as two titles, and the titles after it
    // would no longer match their lines.
    return text.replace(QLatin1Char(';'), QLatin1Char(','));
}

} // namespace

// Sets the page's variables and then replaces the contents of trunks. The object itself stays
// where it is, so a report that was given its address earlier sees the new rows.
void PrintReports::setForecastData(Report &report, MemoryDataSet *trunks, const ReportChoices &c,
                                   const TrafficForecast::Result &result, const QString &company,
                                   const QDateTime &made)
{
    report.setVariable(QStringLiteral("atNUMBER"), c.calling);
    report.setVariable(QStringLiteral("atTRUNK"), c.trunk);
    report.setVariable(QStringLiteral("atDateAt"), DayNumber::toDate(c.firstDay));
    report.setVariable(QStringLiteral("atDateTo"), DayNumber::toDate(c.lastDay));
    report.setVariable(QStringLiteral("atINFO"), fittedIdentification(report, company, c.excluded, trafficMode(),
                                                                      made.isValid() ? made : Clock::now()));
    report.setVariable(QStringLiteral("fcMonths"), int(result.months.size()));

    // The chart: the measured months, the fitted line over them and the trunks' limits.
    QVector<double> measured, fitted;
    // Both lines get one value for each month, and the index passed to the fit is the month's
    // position, counted from 0.
    for (int i = 0; i < result.months.size(); ++i) {
        measured << result.months.at(i).busyHourErlangs;
        fitted << result.fit.at(i);
    }
    // Titles go in the order of the chart's lines: measured, trend, then the limits as the loop
    // adds them.
    QString titles = QStringLiteral("Нагрузка в ЧНН, Эрл;Линия тренда;");
    int limits = 0;
    int withChannels = 0;
    for (const TrafficForecast::Trunk &t : result.trunks) {
        // Without a channel count there is no limit to work out, and without a trunk nothing to
        // name it by; such entries do not count towards the six either.
        if (!t.channels || !t.trunk)
            continue;
        // Counting goes on after the last drawn limit because the third note depends on it: with 8
        // usable trunks, limits stops at 6 and withChannels reaches 8.
        if (++withChannels > chartLimits)
            continue;
        ++limits;
        titles += chartTitle(QStringLiteral("Транк %1: предел %2 кан.").arg(*t.trunk).arg(*t.channels))
            + QLatin1Char(';');
        // A limit is one number, repeated for each month so that it runs level across the whole
        // chart.
        const QVector<double> level(result.months.size(), TrafficForecast::channelLimit(*t.channels, result.lossTarget));
        report.setVariable(QStringLiteral("fcLimit%1").arg(limits), chartLine(level));
    }
    // forecast() fills the same Report object each time, so unused limits are set empty instead of
    // being left from a run with more trunks. With 2 limits, fcLimit3 to fcLimit6 are cleared.
    for (int k = limits + 1; k <= chartLimits; ++k)
        report.setVariable(QStringLiteral("fcLimit%1").arg(k), QString());
    report.setVariable(QStringLiteral("fcLimits"), limits);
    report.setVariable(QStringLiteral("fcChartTitles"), titles);
    report.setVariable(QStringLiteral("fcMeasured"), chartLine(measured));
    report.setVariable(QStringLiteral("fcFit"), chartLine(fitted));
    QLocale l(QLocale::Russian, QLocale::Russia);
    // Keeps thousands unseparated while the decimal comma stays: 1234.5 reads "1234,50".
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    report.setVariable(QStringLiteral("fcChartCaption"),
                       QStringLiteral("Нагрузка в ЧНН по месяцам, Эрл; рост %1 Эрл в месяц")
                           .arg(l.toString(result.fit.slope, 'f', 2)));
    // The check comes first because constFirst() and constLast() must not be called on an empty
    // list.
    const QString first = result.months.isEmpty() ? QString() : TrafficForecast::monthText(result.months.constFirst().first);
    const QString last = result.months.isEmpty() ? QString() : TrafficForecast::monthText(result.months.constLast().first);
    // The numbers in brackets are chart positions, which start at 0: twelve months run from 0 to
    // 11.
    report.setVariable(QStringLiteral("fcNote1"),
                       QStringLiteral("По горизонтали — месяцы с %1 (0) по %2 (%3); линия тренда — по методу "
                                      "наименьших квадратов, прогноз на %4 мес. вперёд.")
                           .arg(first, last)
                           .arg(result.months.size() - 1)
                           .arg(TrafficForecast::horizon));
    report.setVariable(QStringLiteral("fcNote2"),
                       QStringLiteral("Предел транка — наибольшая нагрузка, которую его каналы пропускают при "
                                      "потерях %1 %; «линий не хватит с» — первый месяц, когда нагрузка по линии "
                                      "тренда потребует больше линий, чем каналов.")
                           .arg(TrafficSummary::percent(result.lossTarget)));
    // Shown only when some limits were left off the chart; otherwise the note is set empty.
    report.setVariable(QStringLiteral("fcNote3"), withChannels > chartLimits
                                                      ? QStringLiteral("На графике — пределы первых %1 транков.")
                                                            .arg(chartLimits)
                                                      : QString());

    // The trunk table, a row for each trunk.
    const QStringList head = ForecastOutput::trunkColumns();
    QStringList columns;
    // Column and heading share a number from 1: the first heading goes to fcT1 and its cells to
    // column C1.
    for (int k = 0; k < head.size(); ++k) {
        columns << QStringLiteral("C%1").arg(k + 1);
        report.setVariable(QStringLiteral("fcT%1").arg(k + 1), head.at(k));
    }
    QVector<QVector<QVariant>> rows;
    for (const QStringList &cells : ForecastOutput::trunkRows(result)) {
        QVector<QVariant> row;
        for (const QString &cell : cells)
            row << cell;
        rows << row;
    }
    *trunks = MemoryDataSet(columns, rows);
}

// Returns a report this object owns. The next call refills the same report and the same rows, so
// use the result before calling again.
Report &PrintReports::forecast(const ReportChoices &monthsChoices, const TrafficForecast::Result &result,
                               const QString &company, const QDateTime &made)
{
    Report &report = choose(Forecast);
    setForecastData(report, &m_forecastTrunks, monthsChoices, result, company, made);
    return report;
}

// Works on a local report, rows and script variables, so the reports kept by the object are not
// changed. False comes from a template that does not load or from prepare() itself, with error
// passed to both.
bool PrintReports::prepareForecast(const ReportChoices &monthsChoices, const TrafficForecast::Result &result,
                                   const QString &company, const QDateTime &made, PreparedDocument *document,
                                   ReportError *error)
{
    initTemplateResources();
    Report report;
    for (const Template &t : templates) {
        // The kind is tested first, so templates of other kinds are not loaded.
        if (t.kind == Forecast && !report.loadTemplate(QString::fromLatin1(t.resource), error))
            return false;
    }
    MemoryDataSet trunks;
    VariableDictionary scripts;
    // The rows are still empty here; setForecastData assigns into this same object before
    // prepare() reads it.
    report.setDataSet(&trunks, QString::fromLatin1(forecastDataSetName), QString::fromLatin1(forecastQueryName));
    report.setScriptVariables(&scripts);
    setForecastData(report, &trunks, monthsChoices, result, company, made);
    return report.prepare(document, error);
}
