#include "report/gui/ChartParts.h"

#include "report/gui/OwnModule.h"

// Defined where the charts are linked into the program; the window's module loads them.
extern "C" const ChartParts *ats_report_chart_parts_linked() __attribute__((weak));

const ChartParts *chartParts(QString *why)
{
    static const OwnParts<ChartParts> loaded =
        loadOwnParts(ats_report_chart_parts_linked, ATS_CHART_MODULE_NAME, "ats_report_chart_parts");
    if (!loaded.parts && why)
        *why = QStringLiteral("График не строится: %1").arg(loaded.why);
    return loaded.parts;
}
