// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/platform/SharedLibrary.h"

#include "data/platform/SystemError.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <cstddef>
#include <cstring>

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

// A structure of the file at `at`, when the file holds it whole.
template<typename T>
bool readAt(const uchar *data, quint64 size, quint64 at, T *out)
{
    if (at > size || sizeof(T) > size - at)
        return false;
    std::memcpy(out, data + at, sizeof(T));
    return true;
}

// The names of the libraries a PE file imports, from its import table; none when the file
// is no PE file or its table cannot be read.
QStringList importedLibraries(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly) || f.size() <= 0)
        return {};
    const quint64 size = quint64(f.size());
    const uchar *data = f.map(0, f.size());
    if (!data)
        return {};
    IMAGE_DOS_HEADER dos;
    if (!readAt(data, size, 0, &dos) || dos.e_magic != IMAGE_DOS_SIGNATURE || dos.e_lfanew < 0)
        return {};
    const quint64 nt = quint64(dos.e_lfanew);
    DWORD signature = 0;
    IMAGE_FILE_HEADER header;
    WORD magic = 0;
    if (!readAt(data, size, nt, &signature) || signature != IMAGE_NT_SIGNATURE
        || !readAt(data, size, nt + 4, &header) || !readAt(data, size, nt + 4 + sizeof header, &magic))
        return {};
    const quint64 optional = nt + 4 + sizeof header;
    IMAGE_DATA_DIRECTORY imports;
    DWORD directories = 0;
    if (magic == IMAGE_NT_OPTIONAL_HDR64_MAGIC) {
        IMAGE_OPTIONAL_HEADER64 o;
        if (!readAt(data, size, optional, &o))
            return {};
        directories = o.NumberOfRvaAndSizes;
        imports = o.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    } else if (magic == IMAGE_NT_OPTIONAL_HDR32_MAGIC) {
        IMAGE_OPTIONAL_HEADER32 o;
        if (!readAt(data, size, optional, &o))
            return {};
        directories = o.NumberOfRvaAndSizes;
        imports = o.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    } else {
        return {};
    }
    if (directories <= IMAGE_DIRECTORY_ENTRY_IMPORT || imports.VirtualAddress == 0)
        return {};
    const quint64 sections = optional + header.SizeOfOptionalHeader;
    // Where an address of the loaded image lies in the file.
    const auto offsetOf = [&](quint64 rva, quint64 *offset) {
        for (WORD i = 0; i < header.NumberOfSections; ++i) {
            IMAGE_SECTION_HEADER s;
            if (!readAt(data, size, sections + i * quint64(sizeof s), &s))
                return false;
            const quint64 extent = qMax(quint64(s.Misc.VirtualSize), quint64(s.SizeOfRawData));
            if (rva >= s.VirtualAddress && rva - s.VirtualAddress < extent) {
                *offset = rva - s.VirtualAddress + s.PointerToRawData;
                return true;
            }
        }
        return false;
    };
    quint64 table = 0;
    if (!offsetOf(imports.VirtualAddress, &table))
        return {};
    QStringList names;
    for (quint64 i = 0; i < 4096; ++i) {
        IMAGE_IMPORT_DESCRIPTOR d;
        if (!readAt(data, size, table + i * quint64(sizeof d), &d) || d.Name == 0)
            break;
        quint64 at = 0;
        if (!offsetOf(d.Name, &at) || at >= size)
            break;
        const char *name = reinterpret_cast<const char *>(data + at);
        const size_t n = ::strnlen(name, size_t(qMin<quint64>(size - at, MAX_PATH)));
        names << QString::fromLatin1(name, qsizetype(n));
    }
    return names;
}

// Those of the libraries `file` imports that the loader does not find where it would look
// for them when loading `file` by its path (the program's folder, the system's, PATH).
QStringList missingImports(const QString &file)
{
    QStringList missing;
    for (const QString &name : importedLibraries(file)) {
        // API sets are resolved by the loader itself, never found as files.
        if (name.startsWith(QLatin1String("api-ms-"), Qt::CaseInsensitive)
            || name.startsWith(QLatin1String("ext-ms-"), Qt::CaseInsensitive))
            continue;
        const std::wstring w = name.toStdWString();
        if (::GetModuleHandleW(w.c_str()))
            continue;
        if (HMODULE m = ::LoadLibraryExW(w.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE)) {
            ::FreeLibrary(m);
            continue;
        }
        missing << name;
    }
    return missing;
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
    // Loaded as Qt's plugin loader loads it, by its path with the usual search for the
    // libraries it needs, and without the system's message box for a missing one.
    DWORD previousMode = 0;
    ::SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &previousMode);
    HMODULE lib = ::LoadLibraryW(path.c_str());
    const DWORD error = lib ? 0 : ::GetLastError();
    ::SetThreadErrorMode(previousMode, nullptr);
    if (lib) {
        ::FreeLibrary(lib);
        return true;
    }
    if (reason) {
        // The system's words leave its "%1" for the file to the caller ("%1 is not a valid
        // Win32 application"), and do not say which library is missing; its import table does.
        *reason = SystemError::text(int(error)).replace(QLatin1String("%1"), QDir::toNativeSeparators(file));
        const QStringList missing = error == ERROR_MOD_NOT_FOUND ? missingImports(file) : QStringList();
        if (missing.size() == 1)
            *reason += QStringLiteral(" (нет библиотеки %1)").arg(missing.first());
        else if (missing.size() > 1)
            *reason += QStringLiteral(" (нет библиотек %1)").arg(missing.join(QStringLiteral(", ")));
    }
    return false;
}
