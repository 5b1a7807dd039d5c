// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "print/MemoryDataSet.h"
#include "print/Report.h"
#include "print/ResultQueryDataSet.h"
#include "print/VariableDictionary.h"
#include "report/FinishedReport.h"
#include "report/ReportChoices.h"
#include "report/traffic/TrafficForecast.h"
#include "report/traffic/TrafficResult.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>

#include <array>

#include <vector>

class ResultQuery;

// The program's printed reports, from the templates built in: one for each report kind
// over the result query, and the traffic analysis page.
class PrintReports
{
public:
    enum Kind { HourOfDay = ReportChoices::HourOfDay, DayByDay = ReportChoices::DayByDay, Traffic, Forecast };
    // Which template prints which report.
    struct Template
    {
        Kind kind;
        const char *resource;
    };
    static constexpr Template templates[] = {
        {HourOfDay, ":/templates/frReport1.xml"},
        {DayByDay, ":/templates/frReport2.xml"},
        {Traffic, ":/templates/frReport3.xml"},
        {Forecast, ":/templates/frReport4.xml"},
    };
    // The names the templates give the result: bands walk the data set frDBDataSet1,
    // expressions read its columns as [OCIQuery2."COL"].
    static constexpr const char *dataSetName = "frDBDataSet1";
    static constexpr const char *queryName = "OCIQuery2";
    // The traffic page's rows, one per trunk: bands walk frTrafficTrunks, expressions
    // read [Traffic."COL"].
    static constexpr const char *trafficDataSetName = "frTrafficTrunks";
    static constexpr const char *trafficQueryName = "Traffic";
    // The forecast page's trunk rows: frForecastTrunks, read as [Forecast."COL"].
    static constexpr const char *forecastDataSetName = "frForecastTrunks";
    static constexpr const char *forecastQueryName = "Forecast";

    explicit PrintReports(ResultQuery *result);

    ResultQueryDataSet frDBDataSet1;
    // The engine's script variables, shared by all reports and kept between prints.
    VariableDictionary scriptVariables;

    // The report of that kind; a kind without a template of its own gets the day-by-day one.
    Report &choose(int kind);
    // The report of the finished report's kind, titled with what it ran with.
    Report &titled(const FinishedReport &finished);

    // The traffic page for these figures, ready to prepare. `choices` are those the figures
    // were run for; `earlier`, when given, the figures `earlierWeeks` weeks before. The line
    // under the title names `company` (left out when empty) and `made`, the moment the
    // figures were run (invalid: now, by the program's clock).
    Report &traffic(const ReportChoices &choices, const TrafficResult &result, const TrafficResult *earlier,
                    int earlierWeeks, const QString &company = QString(), const QDateTime &made = QDateTime());
    // The same page prepared without any window, for runs without one. False with *error
    // when the template fails (a build fault).
    static bool prepareTraffic(const ReportChoices &choices, const TrafficResult &result,
                               const TrafficResult *earlier, int earlierWeeks, const QString &company,
                               const QDateTime &made, PreparedDocument *document, ReportError *error);

    // The capacity forecast's page (print/PrintForecast.cpp): `monthsChoices` are those
    // the months were run for, `company` and `made` as for the traffic page.
    Report &forecast(const ReportChoices &monthsChoices, const TrafficForecast::Result &result,
                     const QString &company = QString(), const QDateTime &made = QDateTime());
    static bool prepareForecast(const ReportChoices &monthsChoices, const TrafficForecast::Result &result,
                                const QString &company, const QDateTime &made, PreparedDocument *document,
                                ReportError *error);

    // The report variables, in the order the print command sets them. The title's
    // `callCount` gives the unit of the printed figures: calls or minutes.
    static void setVariables(Report &report, const PageTitle &title);
    static QString unitLabel(bool callCount) { return callCount ? QStringLiteral("зв.") : QStringLiteral("мин."); }

    // The line under a page's title: "Компания: … · Без: сб, вс · Длительность, мин ·
    // Сформирован 21.12.2026 10:15". The company is left out when empty and the moment when
    // invalid. `mode` is what the figures count.
    static QString identification(const QString &company, const std::array<bool, 7> &excluded, const QString &mode,
                                  const QDateTime &made);
    static QString countMode(bool callCount)
    {
        return callCount ? QStringLiteral("Число звонков") : QStringLiteral("Длительность, мин");
    }
    // The traffic page's figures are erlangs, whatever the report counted.
    static QString trafficMode() { return QStringLiteral("Нагрузка, Эрл"); }
    // The template's text object that prints the line; its width the line is fitted to.
    static constexpr const char *identificationObject = "Ident";

    // Set when a built-in template failed to load (a build fault).
    QString loadError;

private:
    static void setTrafficData(Report &report, MemoryDataSet *trunks, const ReportChoices &choices,
                               const TrafficResult &result, const TrafficResult *earlier, int earlierWeeks,
                               const QString &company, const QDateTime &made);
    static void setForecastData(Report &report, MemoryDataSet *trunks, const ReportChoices &monthsChoices,
                                const TrafficForecast::Result &result, const QString &company, const QDateTime &made);
    // The identification line, a company name too long for the template's line shortened.
    static QString fittedIdentification(const Report &report, const QString &company,
                                        const std::array<bool, 7> &excluded, const QString &mode,
                                        const QDateTime &made);

    MemoryDataSet m_trafficTrunks;
    MemoryDataSet m_forecastTrunks;
    // In the order of templates.
    std::vector<Report> m_reports;
};
