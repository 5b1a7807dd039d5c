#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// A value that travels with a statement as a bind parameter, never inside its text.
struct BoundValue
{
    QString name;   // placeholder without the colon: "company" binds ":company"
    QVariant value; // a null QVariant binds SQL NULL
};

// A statement as the report builder writes it: the buffer's lines and the values to bind.
struct Statement
{
    QStringList lines;
    QList<BoundValue> binds;
    // Set when a value could not be converted for binding (e.g. trunk "12a"):
    // the statement must not run and this text is shown to the operator.
    QString bindError;

    QString text() const { return lines.join(QLatin1Char('\n')); }
};

// A failure reported by the database, with its own message and code.
struct DbError
{
    QString message;
    QString code;
    bool isValid() const { return !message.isEmpty() || !code.isEmpty(); }
    // One line: the message, then the code in parentheses when there is one.
    QString text() const { return code.isEmpty() ? message : QStringLiteral("%1 (%2)").arg(message, code); }
};
