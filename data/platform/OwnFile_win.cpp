// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/platform/OwnFile.h"

#include <QDir>

#include <memory>
#include <string>
#include <vector>

#include <windows.h>
#include <aclapi.h>

namespace {

// What GetTokenInformation gives of this process's token, empty when it gives nothing.
std::vector<BYTE> tokenPart(TOKEN_INFORMATION_CLASS part)
{
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token))
        return {};
    // Asked without a buffer, the first call only reports the size. The SID pointer in the filled
    // structure leads into the same buffer, so callers keep the vector alive while they use it.
    DWORD size = 0;
    ::GetTokenInformation(token, part, nullptr, 0, &size);
    std::vector<BYTE> buffer(size);
    if (size == 0 || !::GetTokenInformation(token, part, buffer.data(), size, &size))
        buffer.clear();
    ::CloseHandle(token);
    return buffer;
}

// Tries the token's user first, then its default owner, which Windows gives to new files of this
// process. Without the second test, a file made by an elevated run could be taken for somebody
// else's.
bool ownedHere(PSID owner)
{
    if (!owner || !::IsValidSid(owner))
        return false;
    const std::vector<BYTE> user = tokenPart(TokenUser);
    if (!user.empty() && ::EqualSid(owner, reinterpret_cast<const TOKEN_USER *>(user.data())->User.Sid))
        return true;
    const std::vector<BYTE> given = tokenPart(TokenOwner);
    return !given.empty() && ::EqualSid(owner, reinterpret_cast<const TOKEN_OWNER *>(given.data())->Owner);
}

// The name itself, a reparse point not followed.
HANDLE openOwn(const QString &path, DWORD access)
{
    const std::wstring name = QDir::toNativeSeparators(path).toStdWString();
    // READ_CONTROL is always added because isOwnFile reads the owner through this handle. Backup
    // semantics let a folder open as well, so it is turned down by its attributes there and not by
    // an open error.
    return ::CreateFileW(name.c_str(), access | READ_CONTROL, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// Judges the open handle and not a name, so a rename in between cannot swap the file. *size is set
// only once the owner has been fetched, and then even if the answer is false.
bool isOwnFile(HANDLE h, qint64 *size)
{
    BY_HANDLE_FILE_INFORMATION info;
    if (::GetFileType(h) != FILE_TYPE_DISK || !::GetFileInformationByHandle(h, &info)
        || (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)))
        return false;
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (::GetSecurityInfo(h, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                          &descriptor)
        != ERROR_SUCCESS)
        return false;
    // owner points into the descriptor, so this must be held until ownedHere has compared it.
    const std::unique_ptr<void, HLOCAL (*)(HLOCAL)> held(descriptor, ::LocalFree);
    *size = qint64((quint64(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
    return ownedHere(owner);
}

// Whether every folder above `path` that is there is a folder: Windows says "path not
// found" alike for a folder that is missing and for a name below a file.
bool belowFoldersOnly(const QString &path)
{
    QString folder = QDir::fromNativeSeparators(path);
    // Climbs to the nearest thing that exists and lets it decide. For C:/a/b/c.txt with C:/a/b
    // missing, C:/a is asked: a folder gives true, a file gives false. If nothing is found on the
    // way up, the answer is true.
    for (qsizetype slash = folder.lastIndexOf(QLatin1Char('/')); slash > 0; slash = folder.lastIndexOf(QLatin1Char('/'))) {
        folder.truncate(slash);
        const DWORD attributes = ::GetFileAttributesW(QDir::toNativeSeparators(folder).toStdWString().c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES)
            return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    }
    return true;
}

} // namespace

// A refused file, a failed read and an empty file all give an empty array, so the caller cannot
// tell them apart.
QByteArray OwnFile::read(const QString &path, qsizetype maxSize)
{
    HANDLE h = openOwn(path, GENERIC_READ);
    if (h == INVALID_HANDLE_VALUE)
        return QByteArray();
    QByteArray bytes;
    qint64 size = 0;
    if (isOwnFile(h, &size) && size <= maxSize) {
        // Room for one byte over the limit, so a file that grew after the size check shows itself
        // and is dropped whole.
        bytes.resize(maxSize + 1);
        qsizetype got = 0;
        while (got < bytes.size()) {
            DWORD n = 0;
            if (!::ReadFile(h, bytes.data() + got, DWORD(bytes.size() - got), &n, nullptr)) {
                // An error partway discards the bytes already read, so no partial content is
                // returned.
                got = 0;
                break;
            }
            if (n == 0)
                break;
            got += n;
        }
        bytes.truncate(got > maxSize ? 0 : got);
    }
    ::CloseHandle(h);
    return bytes;
}

bool OwnFile::mayReplace(const QString &path)
{
    // With no data access requested, a file whose contents cannot be read can still be judged by
    // its attributes and owner.
    HANDLE h = openOwn(path, 0);
    if (h == INVALID_HANDLE_VALUE) {
        // Saved before belowFoldersOnly makes system calls that change the last error. Errors
        // other than the two tested below, such as access denied, give false.
        const DWORD e = ::GetLastError();
        return e == ERROR_FILE_NOT_FOUND || (e == ERROR_PATH_NOT_FOUND && belowFoldersOnly(path));
    }
    qint64 size = 0;
    const bool own = isOwnFile(h, &size);
    ::CloseHandle(h);
    return own;
}
