// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows side of OutputFile: the new file is made with CreateFileW, written through
// its handle and moved over the target by AtomicReplace.
#include "data/OutputFile.h"

#include "data/LocalPath.h"
#include "data/RegularFile.h"
#include "data/platform/AtomicReplace.h"
#include "data/platform/EndRequest.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <atomic>
#include <string>

#include <io.h>
#include <windows.h>

namespace {

std::wstring native(const QString &path)
{
    return QDir::toNativeSeparators(path).toStdWString();
}

QString nameOf(const QString &path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString absoluteClean(const QString &path)
{
    // The system takes "." and ".." out of a name by its spelling, before any link.
    return QDir::cleanPath(LocalPath::absolute(path));
}

// A symbolic link or a junction at `path` itself: a name that stands for another file. A
// placeholder of a cloud folder is a reparse point too, but the file it stands for is there.
bool isNameSurrogate(const QString &path)
{
    WIN32_FIND_DATAW found;
    HANDLE h = ::FindFirstFileW(native(path).c_str(), &found);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    ::FindClose(h);
    return (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) && IsReparseTagNameSurrogate(found.dwReserved0);
}

// The new file a write is filling, for the end-request handler, which runs on a thread of
// the system's. While the file is open it is shared with nobody, so no other file can be
// put under its name.
struct NewFile
{
    std::atomic<bool> claimed{false};
    std::atomic<bool> armed{false};
    wchar_t name[32768] = {};
};
NewFile g_newFile;

void removeNewFile()
{
    if (g_newFile.armed.exchange(false))
        ::DeleteFileW(g_newFile.name);
}

// Holds the handler's record of one new file from its naming to its move or removal. A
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

    void name(const std::wstring &name)
    {
        if (!m_mine)
            return;
        forget();
        if (name.size() >= sizeof g_newFile.name / sizeof g_newFile.name[0])
            return;
        name.copy(g_newFile.name, name.size());
        g_newFile.name[name.size()] = L'\0';
        g_newFile.armed.store(true);
    }
    void forget()
    {
        if (m_mine)
            g_newFile.armed.store(false);
    }

private:
    const bool m_mine;
};

QString writeFailure(const QString &target, int errorNumber)
{
    return QStringLiteral("Не удалось записать файл «%1»: %2").arg(target, OutputFile::systemReason(errorNumber));
}

bool writeHandle(HANDLE h, const QByteArray &data, int *errorNumber)
{
    const char *p = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const DWORD chunk = DWORD(qMin<qsizetype>(left, 1 << 30));
        DWORD n = 0;
        if (!::WriteFile(h, p, chunk, &n, nullptr)) {
            if (errorNumber)
                *errorNumber = int(::GetLastError());
            return false;
        }
        if (n == 0) {
            if (errorNumber)
                *errorNumber = ERROR_WRITE_FAULT;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

// Writes into an existing name that is no file on a disk (NUL, a named pipe).
bool writeInPlace(const QString &target, const QByteArray &data, QString *error)
{
    HANDLE h = ::CreateFileW(native(target).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    int e = 0;
    if (h == INVALID_HANDLE_VALUE) {
        e = int(::GetLastError());
    } else {
        writeHandle(h, data, &e);
        ::CloseHandle(h);
    }
    if (e != 0 && error)
        *error = writeFailure(target, e);
    return e == 0;
}

// A new file beside the target, moved over it once complete and on disk.
bool writeReplacing(const QString &target, const QString &landed, const QByteArray &data, QString *error)
{
    const QString base = LocalPath::folderOf(landed) + QStringLiteral("/.") + nameOf(landed).left(200) + QLatin1Char('.');
    NewFileRecord record;
    QString temp;
    HANDLE h = INVALID_HANDLE_VALUE;
    int e = 0;
    for (int attempt = 0; attempt < 100 && h == INVALID_HANDLE_VALUE; ++attempt) {
        temp = base + QString::number(QRandomGenerator::global()->generate() & 0xffffff, 16);
        const std::wstring name = native(temp);
        record.name(name);
        // Shared with nobody while it is filled.
        h = ::CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        e = h == INVALID_HANDLE_VALUE ? int(::GetLastError()) : 0;
        if (h == INVALID_HANDLE_VALUE && e != ERROR_FILE_EXISTS && e != ERROR_ALREADY_EXISTS)
            break;
    }
    if (h == INVALID_HANDLE_VALUE) {
        record.forget();
        if (error)
            *error = writeFailure(target, e);
        return false;
    }
    writeHandle(h, data, &e);
    if (e == 0 && !::FlushFileBuffers(h))
        e = int(::GetLastError());
    if (!::CloseHandle(h) && e == 0)
        e = int(::GetLastError());
    if (e == 0)
        AtomicReplace::replace(temp, landed, &e);
    if (e != 0) {
        record.forget();
        ::DeleteFileW(native(temp).c_str());
        if (error)
            *error = writeFailure(target, e);
        return false;
    }
    record.forget();
    return true;
}

} // namespace

QString OutputFile::landingPath(const QString &path)
{
    if (LocalPath::isPipeName(path))
        return QDir::fromNativeSeparators(path);
    const QString absolute = absoluteClean(path);
    // Links and junctions followed to the file's own name; for a file not made yet, its
    // folder's.
    const QString file = QFileInfo(absolute).canonicalFilePath();
    if (!file.isEmpty())
        return file;
    const QString folder = QFileInfo(LocalPath::folderOf(absolute)).canonicalFilePath();
    if (folder.isEmpty())
        return absolute;
    return folder.endsWith(QLatin1Char('/')) ? folder + nameOf(absolute) : folder + QLatin1Char('/') + nameOf(absolute);
}

QString OutputFile::untrustedLink(const QString &target)
{
    if (target.isEmpty() || target == QLatin1String("-") || LocalPath::isPipeName(target))
        return QString();
    // Windows follows any link for anyone: one at the target may have been put there, in a
    // folder others can write, to have the user's own file replaced. Such a target is not
    // written.
    const QString absolute = absoluteClean(target);
    return isNameSurrogate(absolute) ? absolute : QString();
}

void OutputFile::removeNewFileOnSignal()
{
    EndRequest::cleanUpFirst(removeNewFile);
}

bool OutputFile::writeAll(int fd, const QByteArray &data, int *errorNumber)
{
    const intptr_t h = ::_get_osfhandle(fd);
    if (h == -1 || h == -2) {
        if (errorNumber)
            *errorNumber = ERROR_INVALID_HANDLE;
        return false;
    }
    // Through the handle, past the C library's text mode: the bytes as they are.
    return writeHandle(reinterpret_cast<HANDLE>(h), data, errorNumber);
}

bool OutputFile::write(const QString &target, const QByteArray &data, QString *error)
{
    if (target == QLatin1String("-")) {
        int e = 0;
        if (writeAll(1, data, &e))
            return true;
        if (error)
            *error = QStringLiteral("Не удалось записать %1: %2").arg(standardOutputName(), systemReason(e));
        return false;
    }
    if (target.isEmpty()) {
        if (error)
            *error = writeFailure(target, ERROR_PATH_NOT_FOUND);
        return false;
    }
    // Opened once, to be written: a pipe's server would take any other open for its client.
    if (LocalPath::isPipeName(target))
        return writeInPlace(target, data, error);
    const QString link = untrustedLink(target);
    if (!link.isEmpty()) {
        if (error)
            *error = QStringLiteral("Не удалось записать файл «%1»: «%2» — символическая ссылка или точка соединения, "
                                    "она может вести к чужому файлу. Выберите другой файл.")
                         .arg(target, QDir::toNativeSeparators(link));
        return false;
    }
    const QString landed = landingPath(target);
    switch (RegularFile::kindOf(target)) {
    case RegularFile::Kind::Missing:
        break;
    case RegularFile::Kind::Folder:
        if (error)
            *error = writeFailure(target, ERROR_ACCESS_DENIED);
        return false;
    case RegularFile::Kind::Regular: {
        // A file its owner made read-only, or one another program holds closed, is not
        // replaced behind their back.
        HANDLE h = ::CreateFileW(native(target).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            const int e = int(::GetLastError());
            if (error)
                *error = writeFailure(target, e);
            return false;
        }
        ::CloseHandle(h);
        break;
    }
    default:
        return writeInPlace(target, data, error);
    }
    return writeReplacing(target, landed, data, error);
}
