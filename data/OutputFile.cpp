// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/OutputFile.h"

#include "data/LocalPath.h"
#include "data/OdbcDataSource.h"
#include "data/Settings.h"
#include "data/platform/AtomicReplace.h"
#include "data/platform/EndRequest.h"
#include "data/platform/FileIdentity.h"
#include "data/platform/SystemError.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <atomic>

#include <cerrno>
#include <climits>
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

QByteArray joined(const QByteArray &folder, const QByteArray &name)
{
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

// What the system's fs.protected_symlinks allows: in a sticky world-writable folder only a
// link of this user or of the folder's owner is followed.
bool followed(const struct stat &link, const QByteArray &folder)
{
    struct stat f;
    if (::stat(folder.constData(), &f) != 0)
        return false;
    const bool shared = (f.st_mode & S_ISVTX) && (f.st_mode & S_IWOTH);
    return !shared || link.st_uid == ::geteuid() || link.st_uid == f.st_uid;
}

struct Walked
{
    QByteArray landed;    // absolute, free of links, "." and ".."
    QByteArray untrusted; // the first link the system would not follow; empty when none
};

// Takes an absolute path one name at a time, as the system does: a link is read and its
// text takes its place (a final one also when it points at a file not made yet), ".." is
// the folder above the one reached. Below a name that is not there, the rest is only
// spelled out.
Walked walk(const QByteArray &absolute)
{
    Walked w;
    QByteArray done = "/";
    QList<QByteArray> left = absolute.split('/');
    int links = 0;
    bool missing = false;
    while (!left.isEmpty()) {
        const QByteArray name = left.takeFirst();
        if (name.isEmpty() || name == ".")
            continue;
        if (name == "..") {
            done = folderOf(done);
            continue;
        }
        const QByteArray next = joined(done, name);
        struct stat st;
        if (!missing && ::lstat(next.constData(), &st) != 0)
            missing = true;
        if (missing || !S_ISLNK(st.st_mode)) {
            done = next;
            continue;
        }
        char buf[PATH_MAX];
        const ssize_t n = ::readlink(next.constData(), buf, sizeof buf);
        // As many links as the system follows; past that the name is taken as it stands.
        if (n <= 0 || size_t(n) >= sizeof buf || ++links > 40) {
            missing = true;
            done = next;
            continue;
        }
        if (w.untrusted.isEmpty() && !followed(st, done))
            w.untrusted = next;
        const QByteArray text(buf, int(n));
        if (text.startsWith('/'))
            done = "/";
        left = text.split('/') + left;
    }
    w.landed = done;
    return w;
}

QByteArray absolute(const QString &path)
{
    return LocalPath::toBytes(LocalPath::absolute(path));
}

// The new file a write is filling, for the signal handler: its name, then its identity. The
// descriptor stands for the identity until fstat() has given it. Plain fields are written
// before `armed` and `known` are set, and read only after.
struct NewFile
{
    std::atomic<bool> claimed{false};
    std::atomic<bool> armed{false};
    std::atomic<int> fd{-1};
    std::atomic<bool> known{false};
    char name[PATH_MAX] = {};
    dev_t dev = 0;
    ino_t ino = 0;
};
NewFile g_newFile;
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
              "the signal handler reads these");

// Async-signal-safe: removes the new file only when the name still holds that file.
void removeNewFile()
{
    NewFile &f = g_newFile;
    if (!f.armed.load())
        return;
    struct stat now;
    if (::lstat(f.name, &now) != 0)
        return;
    struct stat mine;
    const int fd = f.fd.load();
    bool same = false;
    if (f.known.load())
        same = now.st_dev == f.dev && now.st_ino == f.ino;
    else if (fd >= 0 && ::fstat(fd, &mine) == 0)
        same = now.st_dev == mine.st_dev && now.st_ino == mine.st_ino;
    if (same)
        ::unlink(f.name);
}

// Holds the handler's record of one new file from its naming to its rename or removal. A
// second write at the same time (another thread) goes unrecorded.
class NewFileRecord
{
public:
    NewFileRecord() : m_mine(!g_newFile.claimed.exchange(true)) {}
    ~NewFileRecord()
    {
        if (!m_mine)
            return;
        forget();
        g_newFile.claimed.store(false);
    }
    NewFileRecord(const NewFileRecord &) = delete;
    NewFileRecord &operator=(const NewFileRecord &) = delete;

    // Before the file is made: from here the handler may look for it.
    void name(const QByteArray &name)
    {
        if (!m_mine)
            return;
        forget();
        if (size_t(name.size()) >= sizeof g_newFile.name)
            return;
        std::memcpy(g_newFile.name, name.constData(), size_t(name.size()) + 1);
        g_newFile.armed.store(true);
    }
    void opened(int fd)
    {
        if (!m_mine || fd < 0)
            return;
        g_newFile.fd.store(fd);
        struct stat st;
        if (::fstat(fd, &st) == 0) {
            g_newFile.dev = st.st_dev;
            g_newFile.ino = st.st_ino;
            g_newFile.known.store(true);
        }
    }
    // Before the descriptor is closed and its number can go to another file.
    void closing()
    {
        if (m_mine)
            g_newFile.fd.store(-1);
    }
    void forget()
    {
        if (!m_mine)
            return;
        g_newFile.armed.store(false);
        g_newFile.known.store(false);
        g_newFile.fd.store(-1);
    }

private:
    const bool m_mine;
};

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
    NewFileRecord record;
    QByteArray temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = base + QByteArray::number(QRandomGenerator::global()->generate() & 0xffffff, 16);
        record.name(temp);
        fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        record.opened(fd);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        const int e = errno;
        record.forget();
        if (error)
            *error = writeFailure(target, e);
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
    record.closing();
    if (::close(fd) != 0 && e == 0 && errno != EINTR)
        e = errno;
    if (e == 0)
        AtomicReplace::replace(LocalPath::fromBytes(temp), LocalPath::fromBytes(landed), &e);
    if (e != 0) {
        ::unlink(temp.constData());
        record.forget();
        if (error)
            *error = writeFailure(target, e);
        return false;
    }
    record.forget();
    return true;
}

} // namespace

QString OutputFile::systemReason(int errorNumber)
{
    return SystemError::text(errorNumber);
}

QString OutputFile::landingPath(const QString &path)
{
    return LocalPath::fromBytes(walk(absolute(path)).landed);
}

QString OutputFile::untrustedLink(const QString &target)
{
    if (target.isEmpty() || target == QLatin1String("-"))
        return QString();
    return LocalPath::fromBytes(walk(absolute(target)).untrusted);
}

void OutputFile::removeNewFileOnSignal()
{
    EndRequest::cleanUpFirst(removeNewFile);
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
    const QByteArray landedName = LocalPath::toBytes(landed);
    const FileIdentity t = FileIdentity::of(landed);
    const FileIdentity tFolder = FileIdentity::of(LocalPath::fromBytes(folderOf(landedName)));
    for (const QString &file : protectedFiles) {
        const QString fileLanded = landingPath(file);
        if (fileLanded == landed)
            return file;
        const QByteArray name = LocalPath::toBytes(fileLanded);
        if (t.known) {
            if (FileIdentity::of(fileLanded) == t)
                return file;
        } else if (tFolder.known && nameOf(name) == nameOf(landedName)) {
            // The same folder reached another way (a bind mount).
            if (FileIdentity::of(LocalPath::fromBytes(folderOf(name))) == tFolder)
                return file;
        }
    }
    return QString();
}

QString OutputFile::protectedMatch(int fd, const QStringList &protectedFiles)
{
    const FileIdentity t = FileIdentity::ofRegular(fd);
    if (!t.known)
        return QString();
    for (const QString &file : protectedFiles) {
        if (FileIdentity::of(file) == t)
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
    // Where a new file would be renamed to, taken once: what the name leads to later is the
    // system's to follow, with its own protection.
    const Walked walked = walk(absolute(target));
    if (!walked.untrusted.isEmpty()) {
        if (error)
            *error = QStringLiteral("Не удалось записать файл «%1»: символическая ссылка «%2» в общей папке "
                                    "принадлежит другому пользователю. Выберите другой файл.")
                         .arg(target, LocalPath::fromBytes(walked.untrusted));
        return false;
    }
    // What the name opens, links (also /dev/stdout's) followed by the system.
    struct stat st;
    const QByteArray given = LocalPath::toBytes(target);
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
    return writeReplacing(target, walked.landed, exists ? &st : nullptr, data, error);
}
