// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

struct sqlite3;

// The Oracle functions that the program's statements use, for SQLite connections:
// to_date(text, format), to_char(number, format) and floor(x).
namespace SqliteFunctions {

// Registers the functions on an open connection (QSQLITE: db.driver()->handle()).
// Returns false and fills *error (when given) if SQLite refuses one of them.
bool registerAll(sqlite3 *db, QString *error = nullptr);

// The conversions behind the SQL functions, usable without a connection.
// Each returns false and fills *error when the input is not accepted.

// Oracle's to_date for 'DD.MM.YYYY' and 'DD.MM.YYYY HH24:MI:SS'. The result is the
// ISO text the embedded files store: 'YYYY-MM-DD' at midnight, else 'YYYY-MM-DD HH:MM:SS'.
bool toDate(const QByteArray &text, const QByteArray &format, QByteArray *result,
            QString *error);

// Oracle's to_char for number formats of 'FM', '0', '9', '.' and 'D' elements.
// `number` is a decimal numeral as Oracle's to_number reads it ("-12.5", "1e3").
bool toChar(const QByteArray &number, const QByteArray &format, QByteArray *result,
            QString *error);

} // namespace SqliteFunctions
