// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "data/platform/FileIdentity.h"

// File names are bytes to the system, and need not be UTF-8 (a folder named in KOI8-R, a
// name with a stray byte). The program holds them as QString: bytes that are no UTF-8 are
// kept as U+DC80..U+DCFF, one character a byte, and given back unchanged, so a name that
// came in goes out as it was. Qt's own file classes would turn such bytes into U+FFFD, so
// names held this way are opened through these bytes, not through QFile or QFileInfo.
namespace LocalPath {

QString fromBytes(const QByteArray &bytes);
QString fromBytes(const char *bytes);
QByteArray toBytes(const QString &path);
// argv[first] to argv[argc - 1], each as fromBytes holds it: a command line's file names too.
QStringList fromArguments(int argc, char *const argv[], int first);
// True when `path` holds a kept byte, which QFile and QFileInfo cannot open.
bool hasKeptBytes(const QString &path);
// The name for a message: each kept byte as U+FFFD.
QString shown(const QString &path);

// What the system says of the file a name ends at (symbolic links followed), asked by
// the name's bytes.
struct Facts
{
    bool exists = false;
    bool regular = false;
    qint64 size = 0;
    qint64 modifiedNs = 0; // since the epoch
    // Which file it is: a file put in its place under the same name (renamed over it) is
    // another, whatever its size and time.
    FileIdentity identity;
};
Facts facts(const QString &path);
bool exists(const QString &path);
// Absolute, from the working folder as the system names it; "." and ".." stay, as a
// symbolic link before ".." decides where it leads.
QString absolute(const QString &path);
// Absolute with every symbolic link followed; empty when the name ends at nothing.
QString canonical(const QString &path);
// Up to `size` bytes from the start of the file; empty when it cannot be read.
QByteArray head(const QString &path, int size);

} // namespace LocalPath
