#include "report/gui/OwnModule.h"

#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

void *ownModuleEntry(const char *fileName, const char *entry, QString *why)
{
    Dl_info self = {};
    if (::dladdr(reinterpret_cast<void *>(&ownModuleEntry), &self) == 0 || !self.dli_fname) {
        *why = QStringLiteral("не найдена папка модулей программы");
        return nullptr;
    }
    const QString path =
        QFileInfo(QString::fromLocal8Bit(self.dli_fname)).absolutePath() + QLatin1Char('/') + QLatin1String(fileName);
    void *module = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    void *found = module ? ::dlsym(module, entry) : nullptr;
    if (!found) {
        const char *error = ::dlerror();
        *why = QStringLiteral("не загружается %1: %2")
                   .arg(path, error ? QString::fromLocal8Bit(error) : QStringLiteral("нет точки входа"));
    }
    return found;
}
