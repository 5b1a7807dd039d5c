/*
 * Connects the print layer to the table that DocumentWriters::installed() returns: callers reach
 * the functions here through its pointers once installDocumentWriters() has run. Both PDF
 * functions prepare a document and then render it, and return false when either stage fails.
 */
#include "app/DocumentWriters.h"

#include "print/PdfExport.h"
#include "print/PrintReports.h"
#include "report/FontSubstitutes.h"
#include "report/ReportChoices.h"

#include <QGuiApplication>

namespace {

bool reportPdf(ResultQuery *rows, const ReportChoices &c, const QDate &firstDay, const QDate &lastDay,
               QByteArray *bytes, QString *error)
{
    PrintReports reports(rows);
    Report &report = reports.choose(c.kind);
    PrintReports::setVariables(report, c.calling, c.trunk, firstDay, lastDay, c.callCount);
    PreparedDocument document;
    ReportError re;
    if (!reports.loadError.isEmpty() || !report.prepare(&document, &re)) {
        *error = reports.loadError.isEmpty() ? re.text() : reports.loadError;
        return false;
    }
    return renderPdf(document, bytes, error);
}

bool trafficPdf(const ReportChoices &c, const TrafficResult &result, const TrafficResult *earlier, int compareWeeks,
                QByteArray *bytes, QString *error)
{
    PreparedDocument document;
    ReportError re;
    if (!PrintReports::prepareTraffic(c, result, earlier, compareWeeks, &document, &re)) {
        *error = re.text();
        return false;
    }
    return renderPdf(document, bytes, error);
}

// Qt keeps a reference to argc, so it and argv must outlive the application, which the caller
// owns. Laying out text needs a QGuiApplication, since Qt's fonts do not work without one.
QCoreApplication *guiApplication(int &argc, char **argv)
{
    return new QGuiApplication(argc, argv);
}

} // namespace

void installDocumentWriters()
{
    DocumentWriters &w = DocumentWriters::installed();
    w.xlsx = &TableExport::xlsx;
    w.reportPdf = &reportPdf;
    w.trafficPdf = &trafficPdf;
    w.setUpFonts = &installFontSubstitutes;
    w.guiApplication = &guiApplication;
}
