#include "report/gui/OwnModule.h"

#include "data/LocalPath.h"

#include <dlfcn.h>
#include <link.h>

namespace {

// The folder of the file that holds this code, as the dynamic loader opened it. The
// window's module is opened by its absolute path; where this code is linked into the
// program itself, the loader knows the program only by argv[0], which may name it relative
// to the working folder, so the program's own file stands there. Empty when unknown.
QString ownFolder()
{
    Dl_info self = {};
    link_map *map = nullptr;
    if (::dladdr1(reinterpret_cast<void *>(&ownModuleEntry), &self, reinterpret_cast<void **>(&map),
                  RTLD_DL_LINKMAP) == 0 || !map || !map->l_name)
        return QString();
    const QString file = map->l_name[0] != '\0' ? LocalPath::fromBytes(map->l_name)
                                                : LocalPath::canonical(QStringLiteral("/proc/self/exe"));
    return file.startsWith(QLatin1Char('/')) ? file.left(qMax(qsizetype(1), file.lastIndexOf(QLatin1Char('/')))) : QString();
}

} // namespace

void *ownModuleEntry(const char *fileName, const char *entry, QString *why)
{
    const QString folder = ownFolder();
    if (folder.isEmpty()) {
        *why = QStringLiteral("не найдена папка модулей программы");
        return nullptr;
    }
    const QString path = folder + QLatin1Char('/') + QLatin1String(fileName);
    void *module = ::dlopen(LocalPath::toBytes(path).constData(), RTLD_NOW | RTLD_LOCAL);
    void *found = module ? ::dlsym(module, entry) : nullptr;
    if (!found) {
        const char *error = ::dlerror();
        *why = QStringLiteral("не загружается %1: %2")
                   .arg(path, error ? QString::fromLocal8Bit(error) : QStringLiteral("нет точки входа"));
    }
    return found;
}
