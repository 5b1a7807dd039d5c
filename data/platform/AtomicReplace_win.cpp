// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/platform/AtomicReplace.h"

#include <QDir>

#include <windows.h>

// Provides the same two steps through Win32: flushToDisk reopens the file by name to flush its
// contents, and replace moves it over the target. The caller runs them in that order, as replace
// does not flush the contents itself.
bool AtomicReplace::flushToDisk(const QString &file, int *errorNumber)
{
    const std::wstring name = QDir::toNativeSeparators(file).toStdWString();
    // Flushing needs a handle open for writing.
    HANDLE h = ::CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    const bool ok = h != INVALID_HANDLE_VALUE && ::FlushFileBuffers(h);
    // Read before CloseHandle, which may set the last error too.
    if (!ok && errorNumber)
        *errorNumber = int(::GetLastError());
    if (h != INVALID_HANDLE_VALUE)
        ::CloseHandle(h);
    return ok;
}

bool AtomicReplace::replace(const QString &newFile, const QString &target, int *errorNumber)
{
    const std::wstring from = QDir::toNativeSeparators(newFile).toStdWString();
    // MOVEFILE_COPY_ALLOWED is left out below, so a target on another volume is an error and not a
    // copy that readers could see half done.
    const std::wstring to = QDir::toNativeSeparators(target).toStdWString();
    // WRITE_THROUGH: the call returns once the move is on disk.
    if (::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    if (errorNumber)
        *errorNumber = int(::GetLastError());
    return false;
}
