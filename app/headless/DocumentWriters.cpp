// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/headless/DocumentWriters.h"

#include "print/PdfExport.h"
#include "print/PrintReports.h"
#include "report/FinishedReport.h"
#include "report/ReportChoices.h"

#include <algorithm>

namespace {

// Looks for the options in the raw arguments, without a parser. "-pdf" and "--pdf=a.pdf" match;
// "--pdfx" does not, because only an equals sign may follow the name.
bool asksFor(const QStringList &args, std::initializer_list<const char *> options)
{
    // As the command line parser reads them: --name FILE, -name FILE, --name=FILE, -name=FILE.
    return std::any_of(args.cbegin(), args.cend(), [&](const QString &a) {
        for (const char *option : options) {
            for (const QString &form : {QLatin1String("--") + QLatin1String(option), QLatin1String("-") + QLatin1String(option)}) {
                if (a == form || a.startsWith(form + QLatin1Char('=')))
                    return true;
            }
        }
        return false;
    });
}

} // namespace

// Takes the report that belongs to the finished run, prepares it from the rows and renders it. On
// false, the reason may come from loading, preparing or rendering.
bool DocumentWriters::reportPdf(ResultQuery *rows, const FinishedReport &finished, QByteArray *bytes, QString *error)
{
    PrintReports reports(rows);
    Report &report = reports.titled(finished);
    PreparedDocument document;
    ReportError re;
    // The order of the test matters: a load error stops prepare() from being called and is the
    // reason reported.
    if (!reports.loadError.isEmpty() || !report.prepare(&document, &re)) {
        *error = reports.loadError.isEmpty() ? re.text() : reports.loadError;
        return false;
    }
    return renderPdf(document, bytes, error);
}

// Prepares the page from figures already worked out, so it needs no query rows; rendering starts
// only after the preparation succeeds.
bool DocumentWriters::trafficPdf(const ReportChoices &c, const TrafficResult &result, const TrafficResult *earlier,
                                 int compareWeeks, const QString &company, const QDateTime &made,
                                 QByteArray *bytes, QString *error)
{
    PreparedDocument document;
    ReportError re;
    if (!PrintReports::prepareTraffic(c, result, earlier, compareWeeks, company, made, &document, &re)) {
        *error = re.text();
        return false;
    }
    return renderPdf(document, bytes, error);
}

// Works in the same two stages as trafficPdf(), with the forecast result in place of the traffic
// figures.
bool DocumentWriters::forecastPdf(const ReportChoices &monthsChoices, const TrafficForecast::Result &result,
                                  const QString &company, const QDateTime &made, QByteArray *bytes, QString *error)
{
    PreparedDocument document;
    ReportError re;
    if (!PrintReports::prepareForecast(monthsChoices, result, company, made, &document, &re)) {
        *error = re.text();
        return false;
    }
    return renderPdf(document, bytes, error);
}

bool DocumentWriters::asksForPdf(const QStringList &args)
{
    return asksFor(args, {"pdf"});
}
