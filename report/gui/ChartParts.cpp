#include "report/gui/ChartParts.h"

#include "report/gui/OwnModule.h"

// Defined where the charts are linked into the program (tests, benchmarks); the window's
// module loads them instead.
extern "C" const ChartParts *ats_report_chart_parts_linked() __attribute__((weak));

namespace {

struct Loaded
{
    const ChartParts *parts = nullptr;
    QString why;
};

Loaded load()
{
    Loaded loaded;
    if (ats_report_chart_parts_linked) {
        loaded.parts = ats_report_chart_parts_linked();
        return loaded;
    }
    using Entry = const ChartParts *(*)();
    if (const auto entry = reinterpret_cast<Entry>(ownModuleEntry(ATS_CHART_MODULE_NAME, "ats_report_chart_parts", &loaded.why)))
        loaded.parts = entry();
    return loaded;
}

} // namespace

const ChartParts *chartParts(QString *why)
{
    static const Loaded loaded = load();
    if (!loaded.parts && why)
        *why = QStringLiteral("График не строится: %1").arg(loaded.why);
    return loaded.parts;
}
