// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/RegularFile.h"

#include <QDir>

#include <string>

#include <windows.h>

namespace {

std::wstring native(const QString &path)
{
    return QDir::toNativeSeparators(path).toStdWString();
}

// What an open handle is on: a file on a disk, a folder, a pipe or a character device
// (NUL, CON, a serial port).
RegularFile::Kind kindOfHandle(HANDLE h)
{
    switch (::GetFileType(h)) {
    case FILE_TYPE_DISK: {
        BY_HANDLE_FILE_INFORMATION info;
        if (!::GetFileInformationByHandle(h, &info))
            return RegularFile::Kind::Other;
        return (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? RegularFile::Kind::Folder
                                                                  : RegularFile::Kind::Regular;
    }
    case FILE_TYPE_PIPE:
        return RegularFile::Kind::Fifo;
    case FILE_TYPE_CHAR:
        return RegularFile::Kind::Device;
    default:
        return RegularFile::Kind::Other;
    }
}

// No access asked: enough to learn what the name is, without waiting for anything.
HANDLE openToAsk(const QString &path)
{
    return ::CreateFileW(native(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

} // namespace

RegularFile::Kind RegularFile::kindOf(const QString &path)
{
    if (path.isEmpty())
        return Kind::Missing;
    HANDLE h = openToAsk(path);
    if (h == INVALID_HANDLE_VALUE)
        return Kind::Missing;
    const Kind kind = kindOfHandle(h);
    ::CloseHandle(h);
    return kind;
}

bool RegularFile::read(const QString &path, QByteArray *bytes, Kind *kind, int *errorNumber)
{
    *errorNumber = 0;
    *kind = kindOf(path);
    if (*kind != Kind::Regular)
        return false;
    HANDLE h = ::CreateFileW(native(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        *errorNumber = int(::GetLastError());
        return false;
    }
    // Checked again on the open file, should the name have been given to a pipe since.
    *kind = kindOfHandle(h);
    if (*kind != Kind::Regular) {
        ::CloseHandle(h);
        return false;
    }
    QByteArray read;
    char buffer[65536];
    for (;;) {
        DWORD n = 0;
        if (!::ReadFile(h, buffer, sizeof buffer, &n, nullptr)) {
            *errorNumber = int(::GetLastError());
            ::CloseHandle(h);
            return false;
        }
        if (n == 0)
            break;
        read.append(buffer, qsizetype(n));
    }
    ::CloseHandle(h);
    *bytes = read;
    return true;
}
