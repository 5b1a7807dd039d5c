// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "data/platform/FileIdentity.h"

// File names are bytes to the system on POSIX, and need not be UTF-8 (a folder named in KOI8-R, a
// name with a stray byte). The program holds them as QString: bytes that are no UTF-8 are
// kept as U+DC80..U+DCFF, one character a byte, and given back unchanged, so a name that
// came in goes out as it was. Qt's own file classes would turn such bytes into U+FFFD, so
// names held this way are opened through these bytes, not through QFile or QFileInfo.
// Windows names its files in UTF-16, which QString holds as it is: no byte is kept there,
// and names are passed to the system's wide calls with '/' as the separator inside.
namespace LocalPath {

QString fromBytes(const QByteArray &bytes);
QString fromBytes(const char *bytes);
QByteArray toBytes(const QString &path);
// argv[first] to argv[argc - 1], each as fromBytes holds it: a command line's file names too.
// On Windows argv is in the ANSI code page, which need not hold the name: the arguments are
// taken from the process's own command line in UTF-16 (GetCommandLineW), those the
// application object took out of argv (Qt's own options) left out as there.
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
// Whether `path` starts at a root: "/" on POSIX; a drive's root ("C:/") or a share
// ("//server/share") on Windows.
bool isAbsolute(const QString &path);
// The folder a name is in: all before its last '/', the root for a name in the root.
QString folderOf(const QString &path);
// Whether two names, spelled alike but for case on Windows, are the same name: there a
// name's case is kept but not told apart.
bool sameName(const QString &a, const QString &b);
// Absolute, from the working folder as the system names it; "." and ".." stay, as a
// symbolic link before ".." decides where it leads.
QString absolute(const QString &path);
// Absolute with every symbolic link followed; empty when the name ends at nothing.
QString canonical(const QString &path);
// Whether `path` names a pipe in Windows' pipe namespace ("//./pipe/name"): opening such a
// name connects to the pipe's server, taking one of its instances, so it is opened only to
// be written. Never on POSIX.
bool isPipeName(const QString &path);
// Up to `size` bytes from the start of the file; empty when it cannot be read.
QByteArray head(const QString &path, int size);

} // namespace LocalPath
