#include "app/headless/DocumentWriters.h"

#include "print/PdfExport.h"
#include "print/PrintReports.h"
#include "print/FontSubstitutes.h"
#include "report/ReportChoices.h"

#include <algorithm>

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

const DocumentWriters &DocumentWriters::installed()
{
    static const DocumentWriters writers = {&TableExport::xlsx, &::reportPdf, &::trafficPdf, &installFontSubstitutes};
    return writers;
}

bool DocumentWriters::asksForPdf(const QStringList &args)
{
    return asksFor(args, {"pdf"});
}
