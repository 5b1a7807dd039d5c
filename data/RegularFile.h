// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// A file that must be a regular one, such as the settings, read whole. What a path names is
// asked before anything is opened: a FIFO would hold the program until some writer came, a
// device is no file at all.
class RegularFile
{
public:
    enum class Kind { Regular, Missing, Folder, Fifo, Device, Socket, Other };

    // What `path` names, symbolic links followed; Missing when it cannot be asked.
    static Kind kindOf(const QString &path);

    // The bytes of `path` when it is a regular file. False otherwise, with its kind, and
    // for a regular file that could not be read the system's error number (SystemError) in
    // *errorNumber.
    static bool read(const QString &path, QByteArray *bytes, Kind *kind, int *errorNumber);
};
