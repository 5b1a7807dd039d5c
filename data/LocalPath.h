#pragma once

#include <QByteArray>
#include <QString>

// File names are bytes to the system, and need not be UTF-8 (a folder named in KOI8-R, a
// name with a stray byte). The program holds them as QString: bytes that are no UTF-8 are
// kept as U+DC80..U+DCFF, one character a byte, and given back unchanged, so a name that
// came in goes out as it was. Qt's own file classes would turn such bytes into U+FFFD, so
// names held this way are opened through these bytes, not through QFile or QFileInfo.
namespace LocalPath {

QString fromBytes(const QByteArray &bytes);
QString fromBytes(const char *bytes);
QByteArray toBytes(const QString &path);
// True when `path` holds a kept byte, which QFile and QFileInfo cannot open.
bool hasKeptBytes(const QString &path);
// The name for a message: each kept byte as U+FFFD.
QString shown(const QString &path);

} // namespace LocalPath
