// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/StateFile.h"

#include "data/LocalPath.h"
#include "data/OutputFile.h"
#include "data/platform/UserFolders.h"

#include <QDir>
#include <QList>
#include <QPair>
#include <QStandardPaths>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// More than any state the program keeps: a larger file is not its own.
constexpr qsizetype maxSize = 64 * 1024;

using Entries = QList<QPair<QByteArray, QByteArray>>;

QString folderPath()
{
    return UserFolders::state() + QStringLiteral("/ats-report");
}

// Bytes from 0x80 up pass unchanged, so UTF-8 text stays readable in the file; the unsigned cast
// keeps them from comparing as negative and being taken for control characters. For example, "50%"
// followed by a line feed becomes "50%25%0A". '=' needs no escape because entries() splits at the
// first one.
QByteArray escaped(const QByteArray &value)
{
    QByteArray out;
    for (const char c : value) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F || c == '%')
            out += '%' + QByteArray::number(b, 16).rightJustified(2, '0').toUpper();
        else
            out += c;
    }
    return out;
}

// The file's bytes when it is a regular file of this user, not reached through a link.
QByteArray readOwn(const QString &file)
{
    // O_NOFOLLOW refuses a link as the last path component, and O_NONBLOCK keeps the open from
    // waiting for a writer if the name belongs to a FIFO.
    const int fd = ::open(LocalPath::toBytes(file).constData(),
                          O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return QByteArray();
    struct stat st;
    QByteArray bytes;
    // The checks use the open descriptor, not the name, so they describe the same file that is
    // read below even if the name is replaced meanwhile.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && st.st_size <= maxSize) {
        // One byte more than the limit is asked for, so a file that grows after fstat() is still
        // noticed as too large.
        bytes.resize(maxSize + 1);
        qsizetype got = 0;
        while (got < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                // A read error drops what was already read; half a file is not passed on as the
                // state.
                got = 0;
                break;
            }
            if (n == 0)
                break;
            got += n;
        }
        // Over the limit the result is empty, not the first 64 KiB, which could end in the middle
        // of a value.
        bytes.truncate(got > maxSize ? 0 : got);
    }
    ::close(fd);
    return bytes;
}

Entries entries()
{
    Entries out;
    const QList<QByteArray> lines = readOwn(StateFile::path()).split('\n');
    for (const QByteArray &line : lines) {
        // The split is at the first '=', so "a=b=c" gives key "a" and value "b=c". Lines without
        // '=' or with nothing before it are skipped, as is the single empty line that an empty
        // file yields.
        const int eq = line.indexOf('=');
        if (eq <= 0 || line.startsWith('#'))
            continue;
        out.append(qMakePair(line.left(eq), QByteArray::fromPercentEncoding(line.mid(eq + 1))));
    }
    return out;
}

// Keys are written without escaping, so the set leaves out '=', '#' and line breaks, which
// entries() would read as structure.
bool isKey(const QByteArray &key)
{
    if (key.isEmpty())
        return false;
    for (const char c : key) {
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.'))
            return false;
    }
    return true;
}

bool isFolder(const QString &path)
{
    // stat() follows links, so a link to a folder counts as a folder here, unlike the state file
    // itself.
    struct stat st;
    return !path.isEmpty() && ::stat(LocalPath::toBytes(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

const QString folderKey = QStringLiteral("saveFolder");

} // namespace

QString StateFile::path()
{
    return folderPath() + QStringLiteral("/state");
}

QString StateFile::value(const QString &key)
{
    const QByteArray k = key.toUtf8();
    // The file is read again at each call, and with a repeated key the first line wins.
    for (const auto &entry : entries()) {
        if (entry.first == k)
            return LocalPath::fromBytes(entry.second);
    }
    return QString();
}

bool StateFile::setValue(const QString &key, const QString &value)
{
    const QByteArray k = key.toUtf8();
    if (!isKey(k))
        return false;
    const QString file = path();
    const QByteArray name = LocalPath::toBytes(file);
    struct stat st;
    if (::lstat(name.constData(), &st) == 0) {
        // Something else under the file's name (a FIFO would hold a write, a link may lead
        // to another's file) is not the program's to replace.
        if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
            return false;
    } else if (errno != ENOENT) {
        // Only a missing file is fine, as on the first run; after another lstat() error it is
        // unknown what holds the name.
        return false;
    }
    if (!QDir().mkpath(folderPath()))
        return false;
    // The file is read just before it is rewritten, so the other keys carry over with their
    // current values.
    Entries all = entries();
    bool set = false;
    // There is no break: repeated lines of the key all get the new value.
    for (auto &entry : all) {
        if (entry.first == k) {
            entry.second = LocalPath::toBytes(value);
            set = true;
        }
    }
    if (!set)
        all.append(qMakePair(k, LocalPath::toBytes(value)));
    QByteArray text = "# What ats-report remembers between runs; it may be removed at any time.\n";
    // Values were decoded by entries() and are escaped anew here. Lines whose key fails isKey()
    // are dropped by the rewrite, and of the comments only the fixed first line is written.
    for (const auto &entry : all) {
        if (isKey(entry.first))
            text += entry.first + '=' + escaped(entry.second) + '\n';
    }
    QString error;
    return OutputFile::write(file, text, &error);
}

QString SaveLocation::startFolder()
{
    const QString last = StateFile::value(folderKey);
    if (last.startsWith(QLatin1Char('/')) && isFolder(last))
        return last;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.startsWith(QLatin1Char('/')) && isFolder(documents))
        return documents;
    return QDir::homePath();
}

void SaveLocation::remember(const QString &file)
{
    if (file.isEmpty())
        return;
    const QString absolute = LocalPath::absolute(file);
    // Keeping the slash makes a file in the root give "/" instead of an empty path; cleanPath()
    // then turns "/home/u/" into "/home/u", the form compared and stored below.
    const QString folder = QDir::cleanPath(absolute.left(absolute.lastIndexOf(QLatin1Char('/')) + 1));
    // An unchanged folder causes no write.
    if (isFolder(folder) && folder != StateFile::value(folderKey))
        StateFile::setValue(folderKey, folder);
}

QString SaveLocation::fileName(const QString &name)
{
    static const QString unfit = QStringLiteral("/\\:*?\"<>|");
    QString out;
    out.reserve(name.size());
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || unfit.contains(c) || c.category() == QChar::Other_Control
            || c.category() == QChar::Separator_Line || c.category() == QChar::Separator_Paragraph)
            out += QLatin1Char('_');
        else
            out += c;
    }
    // Trimming comes after the replacement, so a leading tab is already '_' and stays. " a/b. "
    // gives "a_b", and ".." gives an empty name.
    qsizetype first = 0;
    qsizetype last = out.size();
    const auto trimmed = [](QChar c) { return c.isSpace() || c == QLatin1Char('.'); };
    while (first < last && trimmed(out.at(first)))
        ++first;
    while (last > first && trimmed(out.at(last - 1)))
        --last;
    return out.mid(first, last - first);
}

QString SaveLocation::periodName(const QString &what, const QDate &first, const QDate &last)
{
    const QString format = QStringLiteral("dd.MM.yyyy");
    // The three-argument arg() replaces the places in one pass, so a "%2" inside `what` is left as
    // text.
    return QStringLiteral("%1 %2–%3").arg(what, first.toString(format), last.toString(format));
}
