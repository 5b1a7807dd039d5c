#include "print/gui/PreviewParts.h"

#include "report/gui/OwnModule.h"

// Defined where the preview is linked into the program; the window's module loads it.
extern "C" const PreviewParts *ats_report_preview_parts_linked() __attribute__((weak));

const PreviewParts *previewParts(QString *why)
{
    static const OwnParts<PreviewParts> loaded =
        loadOwnParts(ats_report_preview_parts_linked, ATS_PREVIEW_MODULE_NAME, "ats_report_preview_parts");
    if (!loaded.parts && why)
        *why = QStringLiteral("Предварительный просмотр не открывается: %1").arg(loaded.why);
    return loaded.parts;
}
