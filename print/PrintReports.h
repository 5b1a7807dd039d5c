#pragma once

#include "print/Report.h"
#include "print/ResultQueryDataSet.h"
#include "print/VariableDictionary.h"
#include "report/ReportChoices.h"

#include <QDate>

#include <vector>

class ResultQuery;

// The program's printed reports over the result query, one for each report kind, from
// the templates built in.
class PrintReports
{
public:
    // Which template prints which kind of report.
    struct Template
    {
        ReportChoices::Kind kind;
        const char *resource;
    };
    static constexpr Template templates[] = {
        {ReportChoices::HourOfDay, ":/templates/frReport1.xml"},
        {ReportChoices::DayByDay, ":/templates/frReport2.xml"},
    };
    // The names the templates give the result: bands walk the data set frDBDataSet1,
    // expressions read its columns as [OCIQuery2."COL"].
    static constexpr const char *dataSetName = "frDBDataSet1";
    static constexpr const char *queryName = "OCIQuery2";

    explicit PrintReports(ResultQuery *result);

    ResultQueryDataSet frDBDataSet1;
    // The engine's script variables, shared by all reports and kept between prints.
    VariableDictionary scriptVariables;

    // The report of that kind; a kind without a template of its own gets the day-by-day one.
    Report &choose(int kind);

    // The report variables, in the order the print command sets them. `callCount`
    // gives the unit of the printed figures: calls or minutes.
    static void setVariables(Report &report, const QString &number, const QString &trunk, const QDate &dateAt,
                             const QDate &dateTo, bool callCount);
    static QString unitLabel(bool callCount) { return callCount ? QStringLiteral("зв.") : QStringLiteral("мин."); }

    // Set when a built-in template failed to load (a build fault).
    QString loadError;

private:
    // In the order of templates.
    std::vector<Report> m_reports;
};
