// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/platform/SharedLibrary.h"

#include "data/platform/SystemError.h"

#include <QDir>

#include <windows.h>

namespace {

FARPROC functionOf(HMODULE lib, const char *function)
{
    return lib ? ::GetProcAddress(lib, function) : nullptr;
}

void *asPointer(FARPROC f)
{
    return reinterpret_cast<void *>(f);
}

} // namespace

void *SharedLibrary::loadedFunction(std::initializer_list<const char *> libraries, const char *function)
{
    for (const char *name : libraries) {
        // The module stays as loaded as it was: GetModuleHandle takes no reference.
        if (HMODULE lib = ::GetModuleHandleA(name))
            return asPointer(functionOf(lib, function));
    }
    return nullptr;
}

void *SharedLibrary::keptFunction(const char *library, const char *function)
{
    // Only from the system's folder: a library of that name beside the working folder is
    // not the system's.
    HMODULE lib = ::LoadLibraryExA(library, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    return asPointer(functionOf(lib, function));
}

bool SharedLibrary::loads(const QString &file, QString *reason)
{
    const std::wstring path = QDir::toNativeSeparators(file).toStdWString();
    // The libraries it needs are looked for beside it too, as Qt's plugin loader does.
    HMODULE lib = ::LoadLibraryExW(path.c_str(), nullptr,
                                   LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
    if (lib) {
        ::FreeLibrary(lib);
        return true;
    }
    if (reason)
        *reason = SystemError::text(int(::GetLastError()));
    return false;
}
