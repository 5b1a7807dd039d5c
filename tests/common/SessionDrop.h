// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/DatabaseThread.h"
#include "data/LoginPrompt.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>

#include <sqlite3.h>

// A login dialog that gives the right password and counts how often it was asked.
struct CountingPrompt : LoginPrompt
{
    int asked = 0;
    bool ask(QString &, QString &password, QString &) override
    {
        ++asked;
        password = QStringLiteral("right");
        return true;
    }
};

// The default connection's session drops under its next statement that calls to_char: the
// function fails with ORA-03113, as a server does when the session is gone. Needs SQLite.
// On the database thread when it runs, where the connection is.
inline void dropSessionUnderToChar()
{
    DatabaseThread::call([] {
        const QVariant h = QSqlDatabase::database(DatabaseThread::connectionName()).driver()->handle();
        sqlite3 *handle = *static_cast<sqlite3 *const *>(h.constData());
        sqlite3_create_function(handle, "to_char", 2, SQLITE_UTF8, nullptr,
                                [](sqlite3_context *c, int, sqlite3_value **) {
                                    sqlite3_result_error(c, "ORA-03113: end-of-file on communication channel", -1);
                                },
                                nullptr, nullptr);
    });
}
