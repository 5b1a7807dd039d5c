// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/platform/FileIdentity.h"

#include "data/LocalPath.h"

#include <QDir>

#include <io.h>
#include <windows.h>

namespace {

FileIdentity ofHandle(HANDLE h, bool regularOnly)
{
    if (h == INVALID_HANDLE_VALUE || h == nullptr)
        return FileIdentity();
    if (regularOnly && ::GetFileType(h) != FILE_TYPE_DISK)
        return FileIdentity();
    BY_HANDLE_FILE_INFORMATION info;
    if (!::GetFileInformationByHandle(h, &info))
        return FileIdentity();
    if (regularOnly && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return FileIdentity();
    return FileIdentity{true, quint64(info.dwVolumeSerialNumber),
                        (quint64(info.nFileIndexHigh) << 32) | quint64(info.nFileIndexLow)};
}

} // namespace

FileIdentity FileIdentity::of(const QString &path)
{
    // A pipe is no file on a disk, and opening its name would connect to it.
    if (path.isEmpty() || LocalPath::isPipeName(path))
        return FileIdentity();
    const std::wstring name = QDir::toNativeSeparators(path).toStdWString();
    // No access asked: a file open elsewhere, even one denying reads, still answers. Folders
    // open only with FILE_FLAG_BACKUP_SEMANTICS; links are followed.
    HANDLE h = ::CreateFileW(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return FileIdentity();
    const FileIdentity id = ofHandle(h, false);
    ::CloseHandle(h);
    return id;
}

FileIdentity FileIdentity::ofRegular(int fd)
{
    return ofHandle(reinterpret_cast<HANDLE>(::_get_osfhandle(fd)), true);
}
