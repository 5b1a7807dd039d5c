// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#ifdef Q_OS_WIN
#include <string>

#ifndef SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE
#define SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE 0x2
#endif

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <cerrno>
#include <cstring>

#include <unistd.h>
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

// A symbolic link `link` whose text is `target` (relative to the link's folder, or
// absolute; `folder` for a link to a folder on Windows); empty, or why there is none:
// Windows makes them for an ordinary user only in developer mode, and Wine 8 says it made
// one and makes none. Windows' own word is trusted: the assertions on the link tell.
inline QString symbolicLink(const QString &target, const QString &link, bool folder = false)
{
#ifdef Q_OS_WIN
    const std::wstring from = QDir::toNativeSeparators(link).toStdWString();
    const std::wstring to = QDir::toNativeSeparators(target).toStdWString();
    const DWORD flags = SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE | (folder ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0);
    if (!::CreateSymbolicLinkW(from.c_str(), to.c_str(), flags))
        return QStringLiteral("the system makes no symbolic link here (error %1)").arg(::GetLastError());
    const DWORD attributes = ::GetFileAttributesW(from.c_str());
    if (underWine() && (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))) {
        ::DeleteFileW(from.c_str());
        ::RemoveDirectoryW(from.c_str());
        return QStringLiteral("Wine says it made a symbolic link, and there is none");
    }
    return QString();
#else
    Q_UNUSED(folder);
    if (::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) != 0)
        return QStringLiteral("cannot make a symbolic link at %1: %2").arg(link, QString::fromLocal8Bit(std::strerror(errno)));
    return QString();
#endif
}
