#include "app/TrafficPrint.h"

namespace TrafficPrint {

// The printed traffic page is not part of this build yet: its template is to be prepared
// here, as the report command prepares its own, and written with renderPdf.
bool pdf(const ReportChoices &, const TrafficResult &, const TrafficResult *, QByteArray *, QString *why)
{
    *why = QStringLiteral("Печатного отчёта о нагрузке в этой версии программы нет: "
                          "ats-report traffic --pdf недоступен.");
    return false;
}

} // namespace TrafficPrint
