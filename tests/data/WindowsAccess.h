// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Windows fixtures for who may use a file: access lists set from SDDL, and whether the
// system is Wine, which keeps some of them only in part.
#include <QtGlobal>

#include "../common/SystemFixtures.h"

#ifdef Q_OS_WIN
#include <QDir>
#include <QString>

#include <string>
#include <vector>

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

namespace WindowsAccess {

inline std::wstring native(const QString &path)
{
    return QDir::toNativeSeparators(path).toStdWString();
}

using ::underWine;

// This process's user as an SDDL string ("S-1-5-21-...").
inline QString userSid()
{
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token))
        return QString();
    DWORD size = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<BYTE> buffer(size);
    const bool ok = size > 0 && ::GetTokenInformation(token, TokenUser, buffer.data(), size, &size);
    ::CloseHandle(token);
    LPWSTR text = nullptr;
    if (!ok || !::ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER *>(buffer.data())->User.Sid, &text))
        return QString();
    const QString sid = QString::fromWCharArray(text);
    ::LocalFree(text);
    return sid;
}

// The file's list made exactly `sddl`'s DACL ("D:P(A;;FA;;;SY)...", or "D:NO_ACCESS_CONTROL"
// for none), nothing inherited from its folder. The system's error, 0 on success.
inline DWORD setAccessList(const QString &path, const QString &sddl)
{
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.toStdWString().c_str(), SDDL_REVISION_1,
                                                                &descriptor, nullptr))
        return ::GetLastError();
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    PACL dacl = nullptr;
    ::GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted);
    std::wstring name = native(path);
    // A null list with DACL_SECURITY_INFORMATION is no list at all: open to everyone.
    const DWORD e = ::SetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT,
                                            DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                            nullptr, nullptr, present ? dacl : nullptr, nullptr);
    ::LocalFree(descriptor);
    return e;
}

// One part of the file's security as SDDL ("D:(A;;FA;;;OW)...", "O:BU").
inline QString securityText(const QString &path, SECURITY_INFORMATION part)
{
    std::wstring name = native(path);
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (::GetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT, part, nullptr, nullptr, nullptr, nullptr, &descriptor)
        != ERROR_SUCCESS)
        return QString();
    LPWSTR text = nullptr;
    QString sddl;
    if (::ConvertSecurityDescriptorToStringSecurityDescriptorW(descriptor, SDDL_REVISION_1, part, &text, nullptr)) {
        sddl = QString::fromWCharArray(text);
        ::LocalFree(text);
    }
    ::LocalFree(descriptor);
    return sddl;
}

// The file's list as SDDL, to see whether the system kept what was set.
inline QString accessList(const QString &path)
{
    return securityText(path, DACL_SECURITY_INFORMATION);
}

// Whether the file's list holds entries for the trustee of the last of `entries` (SDDL,
// "(A;;FR;;;WD)"), as they were set; the rights may read back spelled otherwise.
inline bool kept(const QString &path, const QString &entries)
{
    if (entries.isEmpty())
        return true;
    const QString trustee = entries.section(QLatin1Char(';'), -1);
    return accessList(path).contains(QLatin1Char(';') + trustee);
}

// The file's owner as an SDDL string ("BU", "S-1-5-21-...").
inline QString ownerOf(const QString &path)
{
    const QString sddl = securityText(path, OWNER_SECURITY_INFORMATION);
    return sddl.startsWith(QLatin1String("O:")) ? sddl.mid(2) : sddl;
}

// The file given to another owner (an SDDL SID such as "BU"); the system's error, 0 on
// success. Windows lets only those holding the restore privilege do it.
inline DWORD setOwner(const QString &path, const QString &sidText)
{
    PSID sid = nullptr;
    if (!::ConvertStringSidToSidW(sidText.toStdWString().c_str(), &sid))
        return ::GetLastError();
    std::wstring name = native(path);
    const DWORD e =
        ::SetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, sid, nullptr, nullptr, nullptr);
    ::LocalFree(sid);
    return e;
}

} // namespace WindowsAccess
#endif
