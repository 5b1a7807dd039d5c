// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/RegularFile.h"

#include "data/LocalPath.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Tells what kind of thing a path names and reads a regular file whole. One mapping from mode bits
// to kind serves both the look by name and the second look through the open descriptor, so both go
// by the same rule. read() asks by name, opens, then asks again before it takes a byte.
RegularFile::Kind kindOfMode(mode_t mode)
{
    if (S_ISREG(mode))
        return RegularFile::Kind::Regular;
    if (S_ISDIR(mode))
        return RegularFile::Kind::Folder;
    if (S_ISFIFO(mode))
        return RegularFile::Kind::Fifo;
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return RegularFile::Kind::Device;
    if (S_ISSOCK(mode))
        return RegularFile::Kind::Socket;
    return RegularFile::Kind::Other;
}

} // namespace

RegularFile::Kind RegularFile::kindOf(const QString &path)
{
    struct stat st;
    // Every failure of stat ends up as Missing, a dangling link or a folder that may not be
    // searched included; errno is not passed on.
    if (path.isEmpty() || ::stat(LocalPath::toBytes(path).constData(), &st) != 0)
        return Kind::Missing;
    return kindOfMode(st.st_mode);
}

bool RegularFile::read(const QString &path, QByteArray *bytes, Kind *kind, int *errorNumber)
{
    *errorNumber = 0;
    *kind = kindOf(path);
    if (*kind != Kind::Regular)
        return false;
    // Without waiting, should the name have become a FIFO since it was asked; checked
    // again on the open file.
    const int fd = ::open(LocalPath::toBytes(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        *errorNumber = errno;
        return false;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        *errorNumber = errno;
        ::close(fd);
        return false;
    }
    *kind = kindOfMode(st.st_mode);
    if (*kind != Kind::Regular) {
        ::close(fd);
        // *errorNumber is still 0 here, so *kind alone tells the caller why nothing was read.
        return false;
    }
    // Collected apart, so *bytes is left as it was when a later read fails.
    QByteArray read;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A signal that interrupts the read has taken no bytes; the same read is simply tried
        // again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            *errorNumber = errno;
            ::close(fd);
            return false;
        }
        if (n == 0)
            break;
        read.append(buffer, qsizetype(n));
    }
    ::close(fd);
    *bytes = read;
    return true;
}
