// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/DbError.h"

#include <QSqlError>

// Falls back from the database's text to Qt's text, then to the driver's if trimming leaves
// nothing.
DbError DbError::fromSql(const QSqlError &e)
{
    DbError d;
    d.message = (e.databaseText().isEmpty() ? e.text() : e.databaseText()).trimmed();
    if (d.message.isEmpty())
        d.message = e.driverText().trimmed();
    d.code = e.nativeErrorCode();
    return d;
}
