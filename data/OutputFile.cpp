#include "data/OutputFile.h"

#include "data/OdbcDataSource.h"
#include "data/Settings.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray folderOf(const QByteArray &path)
{
    const int slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : path.left(slash);
}

QByteArray nameOf(const QByteArray &path)
{
    return path.mid(path.lastIndexOf('/') + 1);
}

QString resolved(const QByteArray &path)
{
    char *r = ::realpath(path.constData(), nullptr);
    if (!r)
        return QString();
    const QString s = QFile::decodeName(r);
    std::free(r);
    return s;
}

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

QString writeFailure(const QString &target, int errorNumber)
{
    return QStringLiteral("Не удалось записать файл «%1»: %2").arg(target, OutputFile::systemReason(errorNumber));
}

// Writes into a descriptor opened on an existing file that is no regular file.
bool writeInPlace(const QString &target, const QByteArray &path, const QByteArray &data, QString *error)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    int e = 0;
    if (fd < 0) {
        e = errno;
    } else {
        OutputFile::writeAll(fd, data, &e);
        if (::close(fd) != 0 && e == 0 && errno != EINTR)
            e = errno;
    }
    if (e != 0 && error)
        *error = writeFailure(target, e);
    return e == 0;
}

// A new file beside the target, renamed over it once complete and on disk.
bool writeReplacing(const QString &target, const QByteArray &landed, const struct stat *old, const QByteArray &data,
                    QString *error)
{
    // The name stays within NAME_MAX whatever the target's.
    const QByteArray base = folderOf(landed) + "/." + nameOf(landed).left(200) + '.';
    QByteArray temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = base + QByteArray::number(QRandomGenerator::global()->generate() & 0xffffff, 16);
        fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        if (error)
            *error = writeFailure(target, errno);
        return false;
    }
    int e = 0;
    // A replaced file keeps its permissions; a new one gets those of the umask.
    if (old && ::fchmod(fd, old->st_mode & 07777) != 0)
        e = errno;
    if (e == 0)
        OutputFile::writeAll(fd, data, &e);
    if (e == 0 && ::fsync(fd) != 0)
        e = errno;
    if (::close(fd) != 0 && e == 0 && errno != EINTR)
        e = errno;
    if (e == 0 && ::rename(temp.constData(), landed.constData()) != 0)
        e = errno;
    if (e != 0) {
        ::unlink(temp.constData());
        if (error)
            *error = writeFailure(target, e);
        return false;
    }
    // The rename itself on disk; the file is complete either way, so this is best effort.
    const int dir = ::open(folderOf(landed).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

} // namespace

QString OutputFile::systemReason(int errorNumber)
{
    return QString::fromLocal8Bit(std::strerror(errorNumber));
}

QString OutputFile::landingPath(const QString &path)
{
    QByteArray p = QFile::encodeName(QDir::current().absoluteFilePath(path));
    for (int hops = 0; hops < 40; ++hops) {
        const QString whole = resolved(p);
        if (!whole.isEmpty())
            return whole;
        // Not there: a link to a file still to be made lands where the link points.
        char buf[PATH_MAX];
        const ssize_t n = ::readlink(p.constData(), buf, sizeof buf);
        if (n <= 0 || size_t(n) >= sizeof buf)
            break;
        const QByteArray link(buf, int(n));
        p = link.startsWith('/') ? link : folderOf(p) + '/' + link;
    }
    const QString folder = resolved(folderOf(p));
    if (folder.isEmpty())
        return QFile::decodeName(p);
    return folder + (folder.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/")) + QFile::decodeName(nameOf(p));
}

QStringList OutputFile::protectedFiles(const ConnectionSettings &settings)
{
    QStringList files;
    // An SQLite database with its companions; SQLite names them after the file it opened,
    // which may be a link's end.
    const auto addDatabase = [&files](const QString &database) {
        static const char *const suffixes[] = {"", "-journal", "-wal", "-shm"};
        QStringList names = {database};
        const QString landed = landingPath(database);
        if (landed != database)
            names << landed;
        for (const QString &name : names) {
            for (const char *suffix : suffixes)
                files << name + QLatin1String(suffix);
        }
    };
    if (settings.isEmbedded() && !settings.database.isEmpty())
        addDatabase(settings.database);
    // The file behind an ODBC data source of the SQLite ODBC driver.
    if (settings.driver == QLatin1String("QODBC") && !settings.database.isEmpty()) {
        const QString file = OdbcDataSource(settings.database).databaseFile();
        if (!file.isEmpty())
            addDatabase(file);
    }
    if (!settings.sourceFile.isEmpty())
        files << settings.sourceFile;
    return files;
}

QString OutputFile::protectedMatch(const QString &target, const QStringList &protectedFiles)
{
    if (target == QLatin1String("-"))
        return protectedMatch(STDOUT_FILENO, protectedFiles);
    const QString landed = landingPath(target);
    const QByteArray landedName = QFile::encodeName(landed);
    struct stat t;
    const bool exists = ::stat(landedName.constData(), &t) == 0;
    struct stat tFolder;
    const bool folderExists = ::stat(folderOf(landedName).constData(), &tFolder) == 0;
    for (const QString &file : protectedFiles) {
        const QString fileLanded = landingPath(file);
        if (fileLanded == landed)
            return file;
        const QByteArray name = QFile::encodeName(fileLanded);
        struct stat s;
        if (exists) {
            if (::stat(name.constData(), &s) == 0 && sameFile(s, t))
                return file;
        } else if (folderExists && nameOf(name) == nameOf(landedName)) {
            // The same folder reached another way (a bind mount).
            if (::stat(folderOf(name).constData(), &s) == 0 && sameFile(s, tFolder))
                return file;
        }
    }
    return QString();
}

QString OutputFile::protectedMatch(int fd, const QStringList &protectedFiles)
{
    struct stat t;
    if (::fstat(fd, &t) != 0 || !S_ISREG(t.st_mode))
        return QString();
    for (const QString &file : protectedFiles) {
        struct stat s;
        if (::stat(QFile::encodeName(file).constData(), &s) == 0 && sameFile(s, t))
            return file;
    }
    return QString();
}

bool OutputFile::writeAll(int fd, const QByteArray &data, int *errorNumber)
{
    const char *p = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n > 0) {
            p += n;
            left -= n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd w = {fd, POLLOUT, 0};
            if (::poll(&w, 1, -1) >= 0 || errno == EINTR)
                continue;
        }
        if (errorNumber)
            *errorNumber = n < 0 ? errno : EIO;
        return false;
    }
    return true;
}

bool OutputFile::write(const QString &target, const QByteArray &data, QString *error)
{
    if (target == QLatin1String("-")) {
        int e = 0;
        if (writeAll(STDOUT_FILENO, data, &e))
            return true;
        if (error)
            *error = QStringLiteral("Не удалось записать %1: %2").arg(standardOutputName(), systemReason(e));
        return false;
    }
    if (target.isEmpty()) {
        if (error)
            *error = writeFailure(target, ENOENT);
        return false;
    }
    // What the name opens, links (also /dev/stdout's) followed by the system.
    struct stat st;
    const QByteArray given = QFile::encodeName(target);
    const bool exists = ::stat(given.constData(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) {
        if (error)
            *error = writeFailure(target, EISDIR);
        return false;
    }
    if (exists && !S_ISREG(st.st_mode))
        return writeInPlace(target, given, data, error);
    // A file its owner made read-only is not replaced behind their back.
    if (exists && ::access(given.constData(), W_OK) != 0) {
        if (error)
            *error = writeFailure(target, errno);
        return false;
    }
    return writeReplacing(target, QFile::encodeName(landingPath(target)), exists ? &st : nullptr, data, error);
}
