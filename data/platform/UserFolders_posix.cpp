// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/platform/UserFolders.h"

#include <QDir>
#include <QStandardPaths>

namespace {

// A user's base folder of the XDG rules. A relative value of the variable is to be ignored
// (it would name a folder under whatever the working folder is), and then the folder is the
// default one under the home folder, as when the variable is not set.
QString xdgHome(QStandardPaths::StandardLocation location, const char *variable, QLatin1String fallback)
{
#if !defined(Q_OS_DARWIN)
    const QString set = qEnvironmentVariable(variable);
    if (!set.isEmpty() && QDir::isRelativePath(set))
        return QDir::homePath() + fallback;
#else
    Q_UNUSED(variable);
    Q_UNUSED(fallback);
#endif
    return QStandardPaths::writableLocation(location);
}

} // namespace

QString UserFolders::settings()
{
    return xdgHome(QStandardPaths::GenericConfigLocation, "XDG_CONFIG_HOME", QLatin1String("/.config"));
}

QString UserFolders::data()
{
    return xdgHome(QStandardPaths::GenericDataLocation, "XDG_DATA_HOME", QLatin1String("/.local/share"));
}

QString UserFolders::state()
{
    // Qt has no location of its own for it.
    const QString set = qEnvironmentVariable("XDG_STATE_HOME");
    if (!set.isEmpty() && !QDir::isRelativePath(set))
        return set;
    return QDir::homePath() + QStringLiteral("/.local/state");
}
