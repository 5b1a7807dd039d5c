// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// A file the program keeps for this user alone (its state): one of this user's own,
// reached by its own name. POSIX: a regular file whose owner is the effective user, not a
// symbolic link. Windows: a file on a disk whose owner is this user (or the owner the
// user's new files get, such as the Administrators group when elevated), not a reparse
// point (a symbolic link or a junction).
namespace OwnFile {

// The bytes of `path`, named as LocalPath holds names, when it is such a file of at most
// `maxSize` bytes; empty otherwise, and when it cannot be read.
QByteArray read(const QString &path, qsizetype maxSize);
// Whether a new file may be put under `path`: nothing is there, or such a file. Something
// else (a FIFO would hold a write, a link may lead to another's file) is not the
// program's to replace, nor a name that cannot be asked.
bool mayReplace(const QString &path);

} // namespace OwnFile
