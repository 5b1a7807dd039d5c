// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/platform/FileIdentity.h"

#include "data/LocalPath.h"

#include <sys/stat.h>

namespace {

// Identifies a file by device and inode, from stat for a path and fstat for a descriptor. A failed
// call yields a default FileIdentity, whose known is false, so it compares unequal even to itself.
FileIdentity fromStat(const struct stat &st)
{
    return FileIdentity{true, quint64(st.st_dev), quint64(st.st_ino)};
}

} // namespace

FileIdentity FileIdentity::of(const QString &path)
{
    struct stat st;
    if (path.isEmpty() || ::stat(LocalPath::toBytes(path).constData(), &st) != 0)
        return FileIdentity();
    return fromStat(st);
}

FileIdentity FileIdentity::ofRegular(int fd)
{
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return FileIdentity();
    return fromStat(st);
}
