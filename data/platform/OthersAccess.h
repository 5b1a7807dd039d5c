// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Whether people other than the file's owner may read or write it. POSIX: the group's and
// the others' permission bits. Windows: the allowing entries of the file's access list
// (its DACL) for anyone but the file's owner, this user, SYSTEM and the Administrators
// group, which may do anything anyway; an entry that allows reading the data or generic
// reading counts as read, one that allows writing or appending the data, changing the list
// or the owner, or generic writing, as write. A file without any list is open to all.
// Denying entries are not weighed against them.
struct OthersAccess
{
    bool read = false;
    bool write = false;

    // The file `path` ends at, named as LocalPath holds it; neither when it cannot be asked.
    static OthersAccess of(const QString &path);
    // How the operator closes the file to others, for a message.
    static QString howToClose();
};
