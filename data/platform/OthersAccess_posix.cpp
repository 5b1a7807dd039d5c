// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/platform/OthersAccess.h"

#include "data/LocalPath.h"

#include <sys/stat.h>

// Tests the group's and others' mode bits, following symbolic links: 0640 gives read alone (0640 &
// 0044 is 0040), 0600 gives neither.
OthersAccess OthersAccess::of(const QString &path)
{
    struct stat st;
    if (path.isEmpty() || ::stat(LocalPath::toBytes(path).constData(), &st) != 0)
        return OthersAccess();
    return OthersAccess{(st.st_mode & 0044) != 0, (st.st_mode & 0022) != 0};
}

QString OthersAccess::howToClose()
{
    return QStringLiteral("chmod 600");
}
