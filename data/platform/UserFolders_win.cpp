// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/platform/UserFolders.h"

#include <QDir>
#include <QStandardPaths>

#include <shlobj.h>
#include <windows.h>

QString UserFolders::settings()
{
    // The roaming application data (%APPDATA%), as the system knows it rather than as the
    // environment says; Qt's generic locations are the local one.
    PWSTR path = nullptr;
    QString folder;
    if (SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_DONT_VERIFY, nullptr, &path)))
        folder = QDir::fromNativeSeparators(QString::fromWCharArray(path));
    ::CoTaskMemFree(path);
    return folder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) : folder;
}

QString UserFolders::data()
{
    // %LOCALAPPDATA%
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

QString UserFolders::state()
{
    return data();
}
