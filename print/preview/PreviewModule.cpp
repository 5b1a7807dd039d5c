// The print preview as the module the window loads when it first prints
// (print/gui/PreviewParts.h): only this entry point is exported.
#include "print/gui/PreviewParts.h"

extern "C" const PreviewParts *ats_report_preview_parts_linked();

extern "C" __attribute__((visibility("default"))) const PreviewParts *ats_report_preview_parts()
{
    return ats_report_preview_parts_linked();
}
