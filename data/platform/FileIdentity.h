// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QtGlobal>

// Which file a name or a descriptor is on, whatever the spelling of its path: a hard link or
// a symbolic link to it is the same file, another file renamed over the name is not. The
// device and inode on POSIX; the volume's serial number and the file's index on Windows.
struct FileIdentity
{
    bool known = false;
    quint64 volume = 0;
    quint64 index = 0;

    // The file `path` ends at, symbolic links followed; unknown when nothing is there. The
    // name is given as LocalPath holds it.
    static FileIdentity of(const QString &path);
    // The file an open descriptor is on, when it is a regular file; unknown otherwise (a
    // terminal, a pipe, a closed descriptor).
    static FileIdentity ofRegular(int fd);

    bool operator==(const FileIdentity &other) const
    {
        return known && other.known && volume == other.volume && index == other.index;
    }
    bool operator!=(const FileIdentity &other) const { return !(*this == other); }
};
