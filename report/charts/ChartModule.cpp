// The charts as the module the window loads when it builds its first chart
// (report/gui/ChartParts.h): only this entry point is exported.
#include "report/gui/ChartParts.h"

extern "C" const ChartParts *ats_report_chart_parts_linked();

extern "C" __attribute__((visibility("default"))) const ChartParts *ats_report_chart_parts()
{
    return ats_report_chart_parts_linked();
}
