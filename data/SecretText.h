// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Overwrites a secret's characters where they are stored, in every copy that shares them,
// then empties the string: a password must not stay readable in the program's memory
// (or a core dump of it) once it has served.
inline void wipeSecret(QString &secret)
{
    if (secret.data_ptr().isMutable()) { // a literal lives in read-only memory
        auto *p = reinterpret_cast<volatile char16_t *>(const_cast<QChar *>(secret.constData()));
        for (qsizetype i = 0; i < secret.size(); ++i)
            p[i] = 0;
    }
    secret = QString();
}
