#include "print/gui/PreviewParts.h"

#include "report/gui/OwnModule.h"

#include <QString>

// Defined where the preview is linked into the program (tests, benchmarks); the window's
// module loads it instead.
extern "C" const PreviewParts *ats_report_preview_parts_linked() __attribute__((weak));

namespace {

struct Loaded
{
    const PreviewParts *parts = nullptr;
    QString why;
};

Loaded load()
{
    Loaded loaded;
    if (ats_report_preview_parts_linked) {
        loaded.parts = ats_report_preview_parts_linked();
        return loaded;
    }
    using Entry = const PreviewParts *(*)();
    if (const auto entry =
            reinterpret_cast<Entry>(ownModuleEntry(ATS_PREVIEW_MODULE_NAME, "ats_report_preview_parts", &loaded.why)))
        loaded.parts = entry();
    return loaded;
}

} // namespace

const PreviewParts *previewParts(QString *why)
{
    static const Loaded loaded = load();
    if (!loaded.parts && why)
        *why = QStringLiteral("Предварительный просмотр не открывается: %1").arg(loaded.why);
    return loaded.parts;
}
