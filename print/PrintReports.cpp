// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/PrintReports.h"

#include "print/ScriptValue.h"
#include "print/TextLayout.h"
#include "report/Clock.h"
#include "report/DayNumber.h"
#include "report/traffic/TrafficRun.h"
#include "report/traffic/TrafficSummary.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <iterator>
#include <variant>

// Keeps one loaded report for each template, finds the right one by kind and fills its variables
// for the page. Ordinary reports read their rows from the query's data set and need only their
// title variables; the traffic report also gets chart lines, summary figures and a trunk table
// built in memory. The identification line is put together here and shortened to the width of its
// text object. prepareTraffic() goes the same way with a report of its own and ends in a prepared
// document.
static void initTemplateResources()
{
    Q_INIT_RESOURCE(templates);
}

// Loads the templates and ties each report to its data set by address. The traffic and forecast
// rows start empty and are filled later in place, so the connection made here stays good.
PrintReports::PrintReports(ResultQuery *result)
    : frDBDataSet1(result)
    , m_reports(std::size(templates))
{
    initTemplateResources();
    for (std::size_t i = 0; i < std::size(templates); ++i) {
        Report &report = m_reports[i];
        ReportError e;
        // A template that fails does not stop the others from loading; if several fail, loadError
        // holds the text of the last one.
        if (!report.loadTemplate(QString::fromLatin1(templates[i].resource), &e))
            loadError = e.text();
        if (templates[i].kind == Traffic)
            report.setDataSet(&m_trafficTrunks, QString::fromLatin1(trafficDataSetName),
                              QString::fromLatin1(trafficQueryName));
        else if (templates[i].kind == Forecast)
            report.setDataSet(&m_forecastTrunks, QString::fromLatin1(forecastDataSetName),
                              QString::fromLatin1(forecastQueryName));
        else
            report.setDataSet(&frDBDataSet1, QString::fromLatin1(dataSetName), QString::fromLatin1(queryName));
        // The reports share one dictionary of script variables, unlike prepareTraffic(), which
        // gives its report a separate one.
        report.setScriptVariables(&scriptVariables);
    }
}

// An index in templates is also the index in m_reports, as the constructor fills them side by
// side. A kind that no template has gets the day-by-day report, or the first report if there is
// none of that kind, so there is always one to return.
Report &PrintReports::choose(int kind)
{
    std::size_t fallback = 0;
    for (std::size_t i = 0; i < std::size(templates); ++i) {
        if (templates[i].kind == kind)
            return m_reports[i];
        if (templates[i].kind == DayByDay)
            fallback = i;
    }
    return m_reports[fallback];
}

namespace {

// Returns the first text object of that name in band order, or null. The pointer leads into the
// template, so it lasts only as long as the template does.
const TextObject *textObject(const ReportTemplate &t, const QString &name)
{
    for (const TemplateBand &band : t.bands)
        for (const TemplateObject &o : band.objects)
            if (const auto *text = std::get_if<TextObject>(&o); text && text->name == name)
                return text;
    return nullptr;
}

} // namespace

// Joins the parts with " · ". An empty company and an invalid time are left out; the days and the
// mode always appear.
QString PrintReports::identification(const QString &company, const std::array<bool, 7> &excluded, const QString &mode,
                                     const QDateTime &made)
{
    static const char *const days[] = {"пн", "вт", "ср", "чт", "пт", "сб", "вс"};
    QStringList left;
    // Index 0 is Monday, so excluding the first and last entries gives "Без: пн, вс".
    for (std::size_t i = 0; i < excluded.size(); ++i) {
        if (excluded[i])
            left << QString::fromUtf8(days[i]);
    }
    QStringList parts;
    if (!company.isEmpty())
        parts << QStringLiteral("Компания: ") + company;
    parts << (left.isEmpty() ? QStringLiteral("Все дни недели") : QStringLiteral("Без: ") + left.join(QStringLiteral(", ")));
    parts << mode;
    if (made.isValid())
        parts << QStringLiteral("Сформирован ") + made.toString(QStringLiteral("dd.MM.yyyy HH:mm"));
    return parts.join(QStringLiteral(" · "));
}

// The identification line for the report's page, a company name too long for the line
// shortened with "…" so that the whole line stays on one.
QString PrintReports::fittedIdentification(const Report &report, const QString &company,
                                          const std::array<bool, 7> &excluded, const QString &mode,
                                          const QDateTime &made)
{
    // The whole line is tried first; shortening starts only when it is too wide.
    const QString full = identification(company, excluded, mode, made);
    const TextObject *o =
        textObject(report.reportTemplate(), QString::fromLatin1(identificationObject));
    // Fonts are measured only where there is a GUI application, as a page is laid out only there.
    if (!o || company.isEmpty() || !qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return full;
    const TextLayout::Metrics metrics(o->font);
    // The left inset is taken off because the text cannot use that part of the box.
    const double room = o->rect.width() - o->insetLeft;
    if (metrics.width(full) <= room)
        return full;
    // Builds the whole line from the first n characters of the name, since the other parts share
    // the width. Trimming drops a space at the cut, so "…" follows a letter directly.
    const auto shortened = [&](qsizetype n) {
        // Never between the two halves of a surrogate pair.
        if (n > 0 && company.at(n - 1).isHighSurrogate())
            --n;
        return identification(company.left(n).trimmed() + QStringLiteral("…"), excluded, mode, made);
    };
    // The longest start of the name that fits; one letter when none does.
    qsizetype fits = 1;
    // The full name is known not to fit, so it serves as the upper bound without being measured
    // again.
    qsizetype tooLong = company.size();
    // Binary search between a length that fits, or 1, and one that does not. If 11 of 20
    // characters fit, it tries 10, 15, 12 and 11 and stops with 11 and 12 side by side. A name of
    // one character skips the loop.
    while (tooLong - fits > 1) {
        const qsizetype n = (fits + tooLong) / 2;
        if (metrics.width(shortened(n)) <= room)
            fits = n;
        else
            tooLong = n;
    }
    return shortened(fits);
}

// Sets the page variables of the ordinary reports. The traffic and forecast reports set theirs
// separately, with the traffic mode in atINFO and without atUNIT.
void PrintReports::setVariables(Report &report, const PageTitle &t)
{
    // A date box that holds no valid date gives the null date, 30.12.1899.
    const auto date = [](const QDate &d) { return d.isValid() ? d : DayNumber::epoch(); };
    report.setVariable(QStringLiteral("atNUMBER"), t.calling);
    report.setVariable(QStringLiteral("atTRUNK"), t.trunk);
    report.setVariable(QStringLiteral("atDateAt"), date(t.firstDay));
    report.setVariable(QStringLiteral("atDateTo"), date(t.lastDay));
    report.setVariable(QStringLiteral("atUNIT"), unitLabel(t.callCount));
    report.setVariable(QStringLiteral("atINFO"),
                       fittedIdentification(report, t.company, t.excluded, countMode(t.callCount), t.made));
}

// Reports of one kind share one Report object, so the title is set on each call; otherwise the
// page would carry the title of the result shown before.
Report &PrintReports::titled(const FinishedReport &finished)
{
    Report &report = choose(finished.choices.kind);
    setVariables(report, finished.title);
    return report;
}

namespace {

// "4 недели", "52 недели", "5 недель", "1 неделя".
QString weeksText(int n)
{
    // The Russian ending follows the last digit, except for 11 to 14, which the last two digits
    // reveal: 21 gives "21 неделя" but 11 gives "11 недель", and 22 gives "22 недели" but 12 gives
    // "12 недель".
    const int tens = n % 100;
    const int ones = n % 10;
    if (ones == 1 && tens != 11)
        return QStringLiteral("%1 неделя").arg(n);
    if (ones >= 2 && ones <= 4 && (tens < 12 || tens > 14))
        return QStringLiteral("%1 недели").arg(n);
    return QStringLiteral("%1 недель").arg(n);
}

// A chart data line: each value in Str's form, each ended by ";".
QString chartLine(const std::array<double, 24> &values)
{
    // The array's index is the hour, so the line has 24 values from hour 0 on, with ";" after the
    // last as well.
    QString line;
    for (const double v : values)
        line += ScriptValue::str(v) + QLatin1Char(';');
    return line;
}

} // namespace

// A null earlier means no comparison, and earlierWeeks is then not used. The contents of trunks
// are replaced at the end, while its address, which the report already holds, stays the same.
void PrintReports::setTrafficData(Report &report, MemoryDataSet *trunks, const ReportChoices &choices,
                                  const TrafficResult &result, const TrafficResult *earlier, int earlierWeeks,
                                  const QString &company, const QDateTime &made)
{
    report.setVariable(QStringLiteral("atNUMBER"), choices.calling);
    report.setVariable(QStringLiteral("atTRUNK"), choices.trunk);
    report.setVariable(QStringLiteral("atDateAt"), DayNumber::toDate(choices.firstDay));
    report.setVariable(QStringLiteral("atDateTo"), DayNumber::toDate(choices.lastDay));
    report.setVariable(QStringLiteral("atINFO"), fittedIdentification(report, company, choices.excluded, trafficMode(),
                                                                      made.isValid() ? made : Clock::now()));

    // Used as chart title, column heading and part of the note, so the three agree: with 4 weeks
    // it reads "4 недели ранее".
    const QString before = earlier ? weeksText(earlierWeeks) + QStringLiteral(" ранее") : QString();
    // The chart: the hour profile, the ADPH level and the earlier profile.
    QString titles = QStringLiteral("Нагрузка, Эрл;ADPH;");
    // The third title is added only together with the third line, so titles and lines stay
    // matched.
    if (earlier)
        titles += before + QLatin1Char(';');
    std::array<double, 24> level;
    // One figure repeated for the 24 hours, which makes a level line next to the profile.
    level.fill(result.adph);
    report.setVariable(QStringLiteral("tfChartTitles"), titles);
    report.setVariable(QStringLiteral("tfProfile"), chartLine(result.hours));
    report.setVariable(QStringLiteral("tfAdph"), chartLine(level));
    // Set empty without a comparison, because traffic() reuses the report and the profile of an
    // earlier run must not remain.
    report.setVariable(QStringLiteral("tfEarlier"), earlier ? chartLine(earlier->hours) : QString());
    report.setVariable(QStringLiteral("tfCompare"), earlier ? 1 : 0);
    report.setVariable(QStringLiteral("tfChartCaption"),
                       QStringLiteral("Нагрузка по часам суток, Эрл. ЧНН %1: %2 Эрл; ADPH: %3 Эрл")
                           .arg(TrafficSummary::busyHour(result.busyHour), TrafficSummary::erlangs(result.busyHourErlangs),
                                TrafficSummary::erlangs(result.adph)));

    // The summary, a line for each figure.
    report.setVariable(QStringLiteral("tfHeadNow"), QStringLiteral("За период"));
    report.setVariable(QStringLiteral("tfHeadEarlier"), before);
    report.setVariable(QStringLiteral("tfHeadChange"), earlier ? QStringLiteral("Изменение") : QString());
    const QVector<TrafficSummary::Line> lines = TrafficSummary::lines(result, earlier);
    // The four cells of a summary line share a number counted from 1: the first line fills tfL1,
    // tfN1, tfE1 and tfC1.
    for (int i = 0; i < lines.size(); ++i) {
        const QString n = QString::number(i + 1);
        report.setVariable(QStringLiteral("tfL") + n, lines.at(i).label);
        report.setVariable(QStringLiteral("tfN") + n, lines.at(i).now);
        report.setVariable(QStringLiteral("tfE") + n, lines.at(i).earlier);
        report.setVariable(QStringLiteral("tfC") + n, lines.at(i).change);
    }
    QString period;
    if (earlier) {
        // The dates are worked out again from the choices, so earlierWeeks must be the shift that
        // earlier was counted with, or the note would name the wrong period.
        const ReportChoices e = TrafficRun::earlier(choices, earlierWeeks);
        period = QStringLiteral("Для сравнения: %1 – %2, %3, дни недели совпадают.")
                     .arg(DayNumber::text(e.firstDay), DayNumber::text(e.lastDay), before);
    }
    report.setVariable(QStringLiteral("tfNote1"), TrafficSummary::carriedNote());
    report.setVariable(QStringLiteral("tfNote2"), TrafficSummary::recordsNote(result));
    report.setVariable(QStringLiteral("tfNote3"), period);
    report.setVariable(QStringLiteral("tfNote4"), TrafficSummary::overChannelsLegend(result));

    // The trunk table, a row for each trunk.
    const QStringList titlesRow = TrafficSummary::trunkColumns();
    QStringList columns;
    // Heading tfT1 belongs to column C1 and so on; the numbers must stay in step with the order of
    // cells in each row.
    for (int c = 0; c < titlesRow.size(); ++c) {
        columns << QStringLiteral("C%1").arg(c + 1);
        report.setVariable(QStringLiteral("tfT%1").arg(c + 1), titlesRow.at(c));
    }
    QVector<QVector<QVariant>> rows;
    for (const QStringList &cells : TrafficSummary::trunkRows(result)) {
        QVector<QVariant> row;
        for (const QString &cell : cells)
            row << cell;
        rows << row;
    }
    *trunks = MemoryDataSet(columns, rows);
}

// The returned report and its rows belong to this object and are overwritten by the next call.
Report &PrintReports::traffic(const ReportChoices &choices, const TrafficResult &result,
                              const TrafficResult *earlier, int earlierWeeks, const QString &company,
                              const QDateTime &made)
{
    Report &report = choose(Traffic);
    setTrafficData(report, &m_trafficTrunks, choices, result, earlier, earlierWeeks, company, made);
    return report;
}

// Leaves the object's own traffic report and rows alone by using local ones throughout. Loading
// and preparing report their failures through the same error.
bool PrintReports::prepareTraffic(const ReportChoices &choices, const TrafficResult &result,
                                  const TrafficResult *earlier, int earlierWeeks, const QString &company,
                                  const QDateTime &made, PreparedDocument *document, ReportError *error)
{
    initTemplateResources();
    Report report;
    for (const Template &t : templates) {
        if (t.kind == Traffic && !report.loadTemplate(QString::fromLatin1(t.resource), error))
            return false;
    }
    MemoryDataSet trunks;
    VariableDictionary scripts;
    // The address is handed over while the rows are empty; setTrafficData fills that object before
    // prepare() runs.
    report.setDataSet(&trunks, QString::fromLatin1(trafficDataSetName), QString::fromLatin1(trafficQueryName));
    report.setScriptVariables(&scripts);
    setTrafficData(report, &trunks, choices, result, earlier, earlierWeeks, company, made);
    return report.prepare(document, error);
}
