#pragma once

#include "report/TableExport.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

class ResultQuery;
struct ReportChoices;
struct TrafficResult;

// The outputs that need more than Qt Core and SQL: a PDF is laid out in fonts (Qt GUI and the
// print layer) and a workbook is written by libxlsxwriter. The commands write them through
// these entries.
struct DocumentWriters
{
    bool (*xlsx)(const TableExport::Book &book, QByteArray *bytes, QString *error) = nullptr;
    // The printed report of the result rows, titled with the choices and the period.
    bool (*reportPdf)(ResultQuery *rows, const ReportChoices &choices, const QDate &firstDay, const QDate &lastDay,
                      QByteArray *bytes, QString *error) = nullptr;
    // The printed traffic page; `earlier` may be null (then `compareWeeks` is 0).
    bool (*trafficPdf)(const ReportChoices &choices, const TrafficResult &result, const TrafficResult *earlier,
                       int compareWeeks, QByteArray *bytes, QString *error) = nullptr;
    // The font substitutes of the printed texts and the window; needs a GUI application.
    void (*setUpFonts)() = nullptr;

    // The program's writers, every entry filled.
    static const DocumentWriters &installed();

    // Whether command arguments ask for a PDF.
    static bool asksForPdf(const QStringList &args);
};
