// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/xlsx/NarrowPath.h"

#include <QDir>

#include <windows.h>

namespace {

// The path in the system's code page, or empty when a letter of it is not there.
QByteArray inCodePage(const QString &path)
{
    const QByteArray bytes = path.toLocal8Bit();
    return QString::fromLocal8Bit(bytes) == path ? bytes : QByteArray();
}

} // namespace

QByteArray narrowPath(const QString &path)
{
    const QString native = QDir::toNativeSeparators(path);
    const QByteArray bytes = inCodePage(native);
    if (!bytes.isEmpty() || native.isEmpty())
        return bytes;
    // A user's folder named in a script of another code page: its short name is plain ASCII
    // where the file system keeps short names.
    const auto *wide = reinterpret_cast<const wchar_t *>(native.utf16());
    const DWORD length = GetShortPathNameW(wide, nullptr, 0);
    if (length == 0)
        return QByteArray();
    QString shortPath(qsizetype(length), Qt::Uninitialized);
    const DWORD written = GetShortPathNameW(wide, reinterpret_cast<wchar_t *>(shortPath.data()), length);
    if (written == 0 || written >= length)
        return QByteArray();
    shortPath.truncate(qsizetype(written));
    return inCodePage(shortPath);
}
