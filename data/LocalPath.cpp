// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/LocalPath.h"

#include <QDir>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Converts file names between the system's bytes and QString without loss, and asks the system
// about files by those bytes. fromBytes decodes UTF-8 through sequenceAt and turns a byte that
// starts no well-formed sequence into a lone low surrogate; toBytes turns it back, so both must
// agree on keptBase. facts, canonical and head hand toBytes output to the POSIX calls, while
// absolute and canonical bring the system's answer back through fromBytes.
constexpr char16_t keptBase = 0xDC00; // a kept byte b is keptBase + b, b from 0x80

// Bytes under 0x80 are ASCII and decode by themselves, so no kept character lies under U+DC80.
bool isKept(char16_t c)
{
    return c >= keptBase + 0x80 && c <= keptBase + 0xFF;
}

// The length of the well-formed UTF-8 sequence at `p` (RFC 3629: no overlong forms, no
// surrogates, nothing past U+10FFFF), 0 when there is none; its code point in *cp.
int sequenceAt(const unsigned char *p, qsizetype left, char32_t *cp)
{
    const unsigned char b = p[0];
    int n = 0;
    char32_t c = 0;
    char32_t lowest = 0;
    if (b < 0x80) {
        *cp = b;
        return 1;
    }
    // 0xC0 and 0xC1 could only start overlong forms, so they end at the return of 0, as do stray
    // continuation bytes 0x80 to 0xBF.
    if (b >= 0xC2 && b <= 0xDF) {
        n = 2;
        c = b & 0x1F;
        lowest = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
        n = 3;
        c = b & 0x0F;
        lowest = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
        n = 4;
        c = b & 0x07;
        lowest = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut short by the end of the name is refused before the loop could read past it.
    if (left < n)
        return 0;
    for (int i = 1; i < n; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        c = (c << 6) | (p[i] & 0x3F);
    }
    // The lead byte ranges still admit E0 80 80 (overlong), ED A0 80 (U+D800) and F4 90 80 80
    // (U+110000). Refusing surrogates here also keeps U+DC80..U+DCFF free for kept bytes.
    if (c < lowest || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return 0;
    *cp = c;
    return n;
}

} // namespace

QString LocalPath::fromBytes(const QByteArray &bytes)
{
    QString out;
    out.reserve(bytes.size());
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype size = bytes.size();
    for (qsizetype i = 0; i < size;) {
        char32_t cp = 0;
        const int n = sequenceAt(p + i, size - i, &cp);
        if (n == 0) {
            // Just one byte is kept and decoding resumes at the next: 61 E9 62 gives "a", U+DCE9,
            // "b".
            out += QChar(char16_t(keptBase + p[i]));
            ++i;
            continue;
        }
        if (cp >= 0x10000) {
            out += QChar(QChar::highSurrogate(cp));
            out += QChar(QChar::lowSurrogate(cp));
        } else {
            out += QChar(char16_t(cp));
        }
        i += n;
    }
    return out;
}

QString LocalPath::fromBytes(const char *bytes)
{
    return fromBytes(QByteArray(bytes ? bytes : ""));
}

QStringList LocalPath::fromArguments(int argc, char *const argv[], int first)
{
    QStringList args;
    for (int i = first; i < argc; ++i)
        args << fromBytes(argv[i]);
    return args;
}

QByteArray LocalPath::toBytes(const QString &path)
{
    QByteArray out;
    out.reserve(path.size());
    const qsizetype size = path.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = path.at(i).unicode();
        char32_t cp = c;
        // A true pair must be tested before isKept, as its low half may look like a kept byte:
        // U+10080 is D800 DC80 and has to give F0 90 82 80, not a lone 80.
        if (QChar::isHighSurrogate(c) && i + 1 < size && QChar::isLowSurrogate(path.at(i + 1).unicode())) {
            cp = QChar::surrogateToUcs4(c, path.at(i + 1).unicode());
            ++i;
        } else if (isKept(c)) {
            out += char(c - keptBase);
            continue;
        } else if (QChar::isSurrogate(c)) {
            cp = 0xFFFD; // a lone surrogate that no name gave
        }
        if (cp < 0x80) {
            out += char(cp);
        } else if (cp < 0x800) {
            out += char(0xC0 | (cp >> 6));
            out += char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += char(0xE0 | (cp >> 12));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        } else {
            out += char(0xF0 | (cp >> 18));
            out += char(0x80 | ((cp >> 12) & 0x3F));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

bool LocalPath::hasKeptBytes(const QString &path)
{
    for (const QChar c : path) {
        if (isKept(c.unicode()))
            return true;
    }
    return false;
}

QString LocalPath::shown(const QString &path)
{
    QString out = path;
    for (QChar &c : out) {
        if (isKept(c.unicode()))
            c = QChar(0xFFFD);
    }
    return out;
}

LocalPath::Facts LocalPath::facts(const QString &path)
{
    Facts f;
    struct stat st;
    // A dangling symbolic link fails here too, since stat follows it, and leaves exists false.
    if (path.isEmpty() || ::stat(toBytes(path).constData(), &st) != 0)
        return f;
    f.exists = true;
    f.regular = S_ISREG(st.st_mode);
    f.size = qint64(st.st_size);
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
    // getcwd fails with ERANGE when the folder's name does not fit, so the buffer doubles until it
    // does; another failure falls back to Qt's current path.
    while (!::getcwd(here.data(), size_t(here.size()))) {
        if (errno != ERANGE)
            return QDir::currentPath() + QLatin1Char('/') + path;
        here.resize(here.size() * 2);
    }
    here.truncate(qsizetype(qstrlen(here.constData())));
    return fromBytes(here) + (here == "/" ? QString() : QStringLiteral("/")) + path;
}

QString LocalPath::canonical(const QString &path)
{
    if (path.isEmpty())
        return QString();
    // Given a null buffer, realpath allocates the result, which is freed once fromBytes has copied
    // it.
    char *r = ::realpath(toBytes(path).constData(), nullptr);
    if (!r)
        return QString();
    const QString s = fromBytes(r);
    std::free(r);
    return s;
}

QByteArray LocalPath::head(const QString &path, int size)
{
    // O_NONBLOCK keeps the open from waiting for a writer on a FIFO; O_NOCTTY keeps a terminal
    // from becoming the controlling one.
    const int fd = ::open(toBytes(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return QByteArray();
    QByteArray bytes(size, '\0');
    qsizetype got = 0;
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
