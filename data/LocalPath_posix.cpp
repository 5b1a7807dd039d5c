// SPDX-License-Identifier: GPL-3.0-or-later
// The POSIX side of LocalPath: names are the system's bytes.
#include "data/LocalPath.h"

#include <QDir>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Answers questions about names and files through POSIX calls: toBytes gives the calls their
// bytes, and names the system returns come back through fromBytes. isAbsolute, folderOf and
// sameName work on the text alone and never touch the disk. Failure shows in the result itself:
// empty from canonical and head, exists false from facts.
QStringList LocalPath::fromArguments(int argc, char *const argv[], int first)
{
    QStringList args;
    for (int i = first; i < argc; ++i)
        args << fromBytes(argv[i]);
    return args;
}

bool LocalPath::isAbsolute(const QString &path)
{
    return path.startsWith(QLatin1Char('/'));
}

QString LocalPath::folderOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    // "/a" has its last slash at 0, where left(0) would give an empty folder, so the root is
    // returned.
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

bool LocalPath::sameName(const QString &a, const QString &b)
{
    return a == b;
}

LocalPath::Facts LocalPath::facts(const QString &path)
{
    Facts f;
    struct stat st;
    if (path.isEmpty() || ::stat(toBytes(path).constData(), &st) != 0)
        return f;
    f.exists = true;
    f.regular = S_ISREG(st.st_mode);
    f.size = qint64(st.st_size);
    // Widened to 64 bits before multiplying, as nanoseconds since the epoch overflow 32 bits
    // within seconds.
    f.modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    f.identity = FileIdentity{true, quint64(st.st_dev), quint64(st.st_ino)};
    return f;
}

bool LocalPath::exists(const QString &path)
{
    return facts(path).exists;
}

QString LocalPath::absolute(const QString &path)
{
    if (path.startsWith(QLatin1Char('/')))
        return path;
    QByteArray here(PATH_MAX, '\0');
    while (!::getcwd(here.data(), size_t(here.size()))) {
        if (errno != ERANGE)
            return QDir::currentPath() + QLatin1Char('/') + path;
        here.resize(here.size() * 2);
    }
    here.truncate(qsizetype(qstrlen(here.constData())));
    // The root already ends in a slash: "a" becomes "/a" there, but "/home/a" in "/home".
    return fromBytes(here) + (here == "/" ? QString() : QStringLiteral("/")) + path;
}

QString LocalPath::canonical(const QString &path)
{
    if (path.isEmpty())
        return QString();
    char *r = ::realpath(toBytes(path).constData(), nullptr);
    if (!r)
        return QString();
    const QString s = fromBytes(r);
    std::free(r);
    return s;
}

QByteArray LocalPath::head(const QString &path, int size)
{
    const int fd = ::open(toBytes(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return QByteArray();
    QByteArray bytes(size, '\0');
    qsizetype got = 0;
    // One read may give fewer bytes than asked, so it repeats until size, the end of the file or
    // an error; what was read before an error is still returned.
    while (got < size) {
        const ssize_t n = ::read(fd, bytes.data() + got, size_t(size - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += n;
    }
    ::close(fd);
    bytes.truncate(got);
    return bytes;
}

bool LocalPath::isPipeName(const QString &)
{
    return false;
}
