// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/platform/AtomicReplace.h"

#include "data/LocalPath.h"

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

// Provides the two POSIX steps for putting a finished file in place: flushToDisk syncs its
// contents, and replace renames it over the target. Neither calls the other, so the caller flushes
// first; otherwise a power cut could keep the new name but lose the data.
bool AtomicReplace::flushToDisk(const QString &file, int *errorNumber)
{
    const int fd = ::open(LocalPath::toBytes(file).constData(), O_RDONLY | O_CLOEXEC);
    const bool ok = fd >= 0 && ::fsync(fd) == 0;
    // errno is taken before close(), which may change it.
    if (!ok && errorNumber)
        *errorNumber = errno;
    if (fd >= 0)
        ::close(fd);
    return ok;
}

bool AtomicReplace::replace(const QString &newFile, const QString &target, int *errorNumber)
{
    const QByteArray to = LocalPath::toBytes(target);
    if (::rename(LocalPath::toBytes(newFile).constData(), to.constData()) != 0) {
        if (errorNumber)
            *errorNumber = errno;
        return false;
    }
    // The rename itself on disk; the file is complete either way, so this is best effort.
    const int slash = to.lastIndexOf('/');
    // The folder to sync: "a.db" gives ".", "/a.db" gives "/" and "/x/a.db" gives "/x".
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : to.left(slash);
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}
