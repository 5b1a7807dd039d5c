// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/platform/OwnFile.h"

#include "data/LocalPath.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Reads small files of this user and tells whether a name may be overwritten. read() opens first
// and checks the descriptor, so the file judged is the file read even if the name changes
// meanwhile; mayReplace() asks lstat, which does not follow a link.
QByteArray OwnFile::read(const QString &path, qsizetype maxSize)
{
    const int fd = ::open(LocalPath::toBytes(path).constData(),
                          O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return QByteArray();
    struct stat st;
    QByteArray bytes;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && st.st_size <= maxSize) {
        // One spare byte reveals a file that grew after fstat: with maxSize 100, reading 101 bytes
        // gives an empty result, not a cut one.
        bytes.resize(maxSize + 1);
        qsizetype got = 0;
        while (got < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                got = 0;
                break;
            }
            if (n == 0)
                break;
            got += n;
        }
        bytes.truncate(got > maxSize ? 0 : got);
    }
    ::close(fd);
    return bytes;
}

bool OwnFile::mayReplace(const QString &path)
{
    struct stat st;
    if (::lstat(LocalPath::toBytes(path).constData(), &st) == 0)
        return S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
    // Only a missing name counts as free; a failure such as EACCES gives false.
    return errno == ENOENT;
}
