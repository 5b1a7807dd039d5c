#pragma once

#include "print/Report.h"
#include "print/ResultQueryDataSet.h"
#include "print/VariableDictionary.h"

#include <QDate>

class ResultQuery;

// The program's two printed reports over the result query: frReport1 for the
// hour-of-day report, frReport2 for the day-by-day one. Templates are built in.
class PrintReports
{
public:
    explicit PrintReports(ResultQuery *result);

    Report frReport1;
    Report frReport2;
    ResultQueryDataSet frDBDataSet1;
    // The engine's script variables, shared by both reports and kept between prints.
    VariableDictionary scriptVariables;

    // kind 0 "Суточные" gives frReport1, anything else frReport2.
    Report &choose(int kind) { return kind == 0 ? frReport1 : frReport2; }

    // The report variables, in the order the print command sets them. `callCount`
    // gives the unit of the printed figures: calls or minutes.
    static void setVariables(Report &report, const QString &number, const QString &trunk, const QDate &dateAt,
                             const QDate &dateTo, bool callCount);
    static QString unitLabel(bool callCount) { return callCount ? QStringLiteral("зв.") : QStringLiteral("мин."); }

    // Set when a built-in template failed to load (a build fault).
    QString loadError;
};
