#include "report/gui/ChartParts.h"

#include <QFileInfo>

#include <dlfcn.h>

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
    // Beside the module this code is in: the window's module, installed or in the build tree.
    Dl_info self = {};
    if (::dladdr(reinterpret_cast<void *>(&chartParts), &self) == 0 || !self.dli_fname) {
        loaded.why = QStringLiteral("не найдена папка модулей программы");
        return loaded;
    }
    const QString path = QFileInfo(QString::fromLocal8Bit(self.dli_fname)).absolutePath() +
                         QStringLiteral("/" ATS_CHART_MODULE_NAME);
    void *module = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    using Entry = const ChartParts *(*)();
    const auto entry = module ? reinterpret_cast<Entry>(::dlsym(module, "ats_report_chart_parts")) : nullptr;
    if (!entry) {
        const char *error = ::dlerror();
        loaded.why = QStringLiteral("не загружается %1: %2")
                         .arg(path, error ? QString::fromLocal8Bit(error) : QStringLiteral("нет точки входа"));
        return loaded;
    }
    // The module stays loaded to the end of the process.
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
