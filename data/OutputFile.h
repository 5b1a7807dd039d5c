// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

struct ConnectionSettings;

// Where the program's outputs (CSV, PDF) go and how they get there. "-" is standard
// output. A regular file is written to a new file in its folder and renamed over the
// target only when every byte is on disk, so a failed write leaves the old file as it
// was. A device, FIFO or socket is written in place and never replaced. Symbolic links are
// followed only where the system itself would follow them for this user.
class OutputFile
{
public:
    // The files no output may replace: an embedded database, or the file of an ODBC data
    // source of the SQLite ODBC driver, with its -journal, -wal and -shm, also under the
    // name its symbolic links end at, and the settings file.
    static QStringList protectedFiles(const ConnectionSettings &settings);

    // The protected file that writing `target` would replace or write into: the same
    // file by device and inode (a hard link, a symbolic link, another spelling of the
    // path), or, for a file not there yet, the same name in the same folder. Empty when
    // none. "-" is checked as standard output.
    static QString protectedMatch(const QString &target, const QStringList &protectedFiles);
    // The same for an open descriptor: the protected file it is open on, or empty.
    static QString protectedMatch(int fd, const QStringList &protectedFiles);

    // The symbolic link on the way to `target` that the system (fs.protected_symlinks) would
    // not follow for this user: one in a sticky world-writable folder such as /tmp, owned
    // neither by the user nor by the folder's owner. Another user may have planted it there
    // to have the user's own file replaced. Empty when there is none; write() refuses the
    // target otherwise.
    static QString untrustedLink(const QString &target);

    // Writes all of `data` to `target`. False with a message that names the file (as
    // given) and the system's reason.
    static bool write(const QString &target, const QByteArray &data, QString *error);
    // Writes all of `data` to the descriptor, waiting while a non-blocking one is full.
    // False with errno's value in *errorNumber.
    static bool writeAll(int fd, const QByteArray &data, int *errorNumber);

    // Where a write to `path` lands: absolute, symbolic links followed to their end (also
    // to a file not made yet), the folder free of links and "..".
    static QString landingPath(const QString &path);

    // From now on SIGTERM and SIGINT remove the new file a write is filling before the
    // process ends by that signal. A signal the process was started ignoring stays ignored.
    // For the headless commands, called once before they start.
    static void removeNewFileOnSignal();

    static QString systemReason(int errorNumber);
    static QString standardOutputName() { return QStringLiteral("стандартный вывод"); }
};
