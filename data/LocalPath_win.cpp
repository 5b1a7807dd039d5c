// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows side of LocalPath: names are UTF-16, passed to the system's wide calls.
#include "data/LocalPath.h"

#include <QDir>
#include <QFileInfo>

#include <string>

#include <windows.h>

#include <shellapi.h>

namespace {

std::wstring native(const QString &path)
{
    return QDir::toNativeSeparators(path).toStdWString();
}

QString fromNative(const wchar_t *name)
{
    return QDir::fromNativeSeparators(QString::fromWCharArray(name));
}

// "C:" alone names the drive's working folder, not its root.
bool isDrive(const QString &path)
{
    return path.size() == 2 && path.at(1) == QLatin1Char(':') && path.at(0).isLetter();
}

// The command line as the CRT's argv split it, in UTF-16.
QStringList wideArguments()
{
    int count = 0;
    wchar_t **args = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    QStringList out;
    if (!args)
        return out;
    for (int i = 0; i < count; ++i)
        out << QString::fromWCharArray(args[i]);
    ::LocalFree(args);
    return out;
}

QByteArray ansi(const QString &text)
{
    const std::wstring wide = text.toStdWString();
    const int size = ::WideCharToMultiByte(CP_ACP, 0, wide.c_str(), int(wide.size()), nullptr, 0, nullptr, nullptr);
    QByteArray out(size, '\0');
    if (size > 0)
        ::WideCharToMultiByte(CP_ACP, 0, wide.c_str(), int(wide.size()), out.data(), size, nullptr, nullptr);
    return out;
}

} // namespace

QStringList LocalPath::fromArguments(int argc, char *const argv[], int first)
{
    // argv is the wide command line in the ANSI code page, less what the application object
    // took out: each argument left there is matched, in order, with the wide one it came from.
    const QStringList wide = wideArguments();
    QStringList args;
    int w = 1;
    for (int i = 1; i < argc; ++i) {
        int found = -1;
        for (int j = w; j < wide.size() && found < 0; ++j) {
            if (ansi(wide.at(j)) == QByteArray(argv[i]))
                found = j;
        }
        // An argument the wide line does not hold (argv made up by a caller) is as the CRT
        // gave it.
        const QString arg = found >= 0 ? wide.at(found) : QString::fromLocal8Bit(argv[i]);
        if (found >= 0)
            w = found + 1;
        if (i >= first)
            args << arg;
    }
    return args;
}

bool LocalPath::isAbsolute(const QString &path)
{
    // A drive's root or a share. "/x" (Qt's absolute) hangs on the working drive, and a
    // resource (":/x") is no file name.
    const auto separator = [&path](qsizetype i) {
        return i < path.size() && (path.at(i) == QLatin1Char('/') || path.at(i) == QLatin1Char('\\'));
    };
    if (path.size() >= 3 && path.at(0).isLetter() && path.at(0).unicode() < 128 && path.at(1) == QLatin1Char(':')
        && separator(2))
        return true;
    return separator(0) && separator(1);
}

QString LocalPath::folderOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash <= 0)
        return QStringLiteral("/");
    const QString folder = path.left(slash);
    return isDrive(folder) ? folder + QLatin1Char('/') : folder;
}

bool LocalPath::sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

LocalPath::Facts LocalPath::facts(const QString &path)
{
    Facts f;
    if (path.isEmpty())
        return f;
    // Links followed, as stat() follows them; no access asked, so a file open elsewhere
    // answers too.
    HANDLE h = ::CreateFileW(native(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return f;
    BY_HANDLE_FILE_INFORMATION info;
    if (::GetFileInformationByHandle(h, &info)) {
        f.exists = true;
        f.regular = ::GetFileType(h) == FILE_TYPE_DISK && !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
        f.size = qint64((quint64(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
        // FILETIME counts 100 ns from 1601-01-01.
        const quint64 ticks = (quint64(info.ftLastWriteTime.dwHighDateTime) << 32) | info.ftLastWriteTime.dwLowDateTime;
        f.modifiedNs = (qint64(ticks) - 116444736000000000LL) * 100;
        f.identity = FileIdentity{true, quint64(info.dwVolumeSerialNumber),
                                  (quint64(info.nFileIndexHigh) << 32) | quint64(info.nFileIndexLow)};
    } else if (::GetFileType(h) != FILE_TYPE_UNKNOWN) {
        f.exists = true; // a device (NUL, CON) has no such information
    }
    ::CloseHandle(h);
    return f;
}

bool LocalPath::isPipeName(const QString &path)
{
    const QString name = QDir::fromNativeSeparators(path);
    return name.startsWith(QLatin1String("//./pipe/"), Qt::CaseInsensitive)
           || name.startsWith(QLatin1String("//?/pipe/"), Qt::CaseInsensitive);
}

bool LocalPath::exists(const QString &path)
{
    return facts(path).exists;
}

QString LocalPath::absolute(const QString &path)
{
    if (isAbsolute(path))
        return path;
    // From the working folder, "." and ".." kept as on POSIX.
    if (!path.startsWith(QLatin1Char('/')) && !(path.size() >= 2 && path.at(1) == QLatin1Char(':')))
        return QDir::currentPath() + QLatin1Char('/') + path;
    // From the root of the working drive ("/x"), or from a drive's working folder ("C:x"):
    // the system completes it.
    const std::wstring name = native(path);
    const DWORD size = ::GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
    if (size == 0)
        return QDir::currentPath() + QLatin1Char('/') + path;
    std::wstring full(size, L'\0');
    const DWORD n = ::GetFullPathNameW(name.c_str(), size, &full[0], nullptr);
    if (n == 0 || n >= size)
        return QDir::currentPath() + QLatin1Char('/') + path;
    full.resize(n);
    return fromNative(full.c_str());
}

QString LocalPath::canonical(const QString &path)
{
    if (path.isEmpty())
        return QString();
    // Links and junctions followed to the file's own name.
    return QFileInfo(path).canonicalFilePath();
}

QByteArray LocalPath::head(const QString &path, int size)
{
    HANDLE h = ::CreateFileW(native(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return QByteArray();
    QByteArray bytes;
    // Only a file on a disk: a pipe or a console would hold the read.
    if (::GetFileType(h) == FILE_TYPE_DISK) {
        bytes.resize(size);
        qsizetype got = 0;
        while (got < size) {
            DWORD n = 0;
            if (!::ReadFile(h, bytes.data() + got, DWORD(size - got), &n, nullptr) || n == 0)
                break;
            got += n;
        }
        bytes.truncate(got);
    }
    ::CloseHandle(h);
    return bytes;
}
