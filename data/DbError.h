// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QVariant>

class QSqlError;

// A value that travels with a statement as a bind parameter, never inside its text.
struct BoundValue
{
    QString name;   // placeholder without the colon: "company" binds ":company"
    QVariant value; // a null QVariant binds SQL NULL
};

// A failure reported by the database, with its own message and code.
struct DbError
{
    QString message;
    QString code;
    // A statement that did not fail but was stopped: by the operator (or a close), or by the
    // time limit.
    enum class Stop { None, Stopped, TimeLimit };
    Stop stop = Stop::None;
    bool isValid() const { return !message.isEmpty() || !code.isEmpty(); }
    // One line: the message, then the code in parentheses when there is one.
    QString text() const { return code.isEmpty() ? message : QStringLiteral("%1 (%2)").arg(message, code); }

    // The database's own message (else Qt's) and the native code. Oracle ends its
    // messages with a line break, which QOCI and QODBC pass on: it is left out.
    static DbError fromSql(const QSqlError &error);
};
