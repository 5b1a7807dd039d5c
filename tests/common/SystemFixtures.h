// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#ifdef Q_OS_WIN
#include <string>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

// Whether the test runs under Wine, where some of Windows' behaviour is not there.
inline bool underWine()
{
#ifdef Q_OS_WIN
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    return ntdll && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
#else
    return false;
#endif
}

// A symbolic link at `link` to `target`; false with the reason when the system refuses one
// (Windows makes them for an ordinary user only in developer mode).
inline bool makeSymlink(const QString &target, const QString &link, QString *why)
{
#ifdef Q_OS_WIN
    const DWORD folder = QFileInfo(target).isDir() ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0;
    const std::wstring from = QDir::toNativeSeparators(link).toStdWString();
    const std::wstring to = QDir::toNativeSeparators(target).toStdWString();
    if (::CreateSymbolicLinkW(from.c_str(), to.c_str(), folder | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE)) {
        const DWORD attributes = ::GetFileAttributesW(from.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
            return true;
        // Wine makes a Unix symbolic link, which it does not report as a reparse point.
        ::DeleteFileW(from.c_str());
        ::RemoveDirectoryW(from.c_str());
        *why = QStringLiteral("the system reports no reparse point for the symbolic link it made (Wine)");
        return false;
    }
    *why = QStringLiteral("the system makes no symbolic link here (error %1)").arg(::GetLastError());
    return false;
#else
    if (QFile::link(target, link))
        return true;
    *why = QStringLiteral("cannot make a symbolic link at ") + link;
    return false;
#endif
}
