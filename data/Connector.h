// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/Settings.h"
#include "data/DbError.h"

#include <functional>

// Opens the program's one connection. A separate interface so that the login flow
// can be tested against a scripted server.
class Connector
{
public:
    enum Result { Connected, BadCredentials, Failed };
    virtual ~Connector() = default;
    // Empty when the settings' driver can be used; otherwise the message that says why not.
    // Asked once, before any login.
    virtual QString missingDriver(const ConnectionSettings &settings) const = 0;
    virtual Result connect(const ConnectionSettings &settings, DbError *error) = 0;
};

// The real thing: QSqlDatabase's default connection. Embedded files open read-only
// and get the Oracle functions that the statements use; one in WAL mode opens so that
// nothing is made beside it (see embeddedMode in the source).
class SqlConnector : public Connector
{
public:
    QString missingDriver(const ConnectionSettings &settings) const override;
    Result connect(const ConnectionSettings &settings, DbError *error) override;
    static bool isCredentialError(const DbError &error);
    // What a connection to an embedded file says, as its error beside Connected, when it
    // was opened again because another file had been put in the old one's place.
    static QString replacedNotice() { return QStringLiteral("Файл базы заменён, открыт заново."); }
    // Runs a statement on `connection` through `run`, which gives false with the
    // statement's error. An embedded file opened as it stood reads wrong pages, or fails as
    // "malformed", once a writer has been at it: such a view is opened again before the
    // statement where the file has changed since, and opened again and the statement run
    // once more where the file changed while it ran.
    static bool runStatement(const QString &connection, const std::function<bool(DbError *)> &run, DbError *error);
    // How a value goes into an ODBC connection string. Braces: whole, in braces when it has
    // ";", braces, "=" or blanks at its ends, with "}" doubled; otherwise as it is (Oracle's
    // driver). Plain: as it is, for a driver that reads a value to the next ";"; one with
    // ";", braces or blanks at its ends cannot go. DataSourceName: as Plain, and no "="
    // or ".dsn", which would make Qt take the name for a connection string or a file.
    enum class OdbcQuoting { Braces, Plain, DataSourceName };
    // The value as the connection string holds it; empty where it cannot go, with
    // *refused saying what it holds that cannot (Russian, for the operator's message).
    static QString odbcValue(const QString &value, OdbcQuoting quoting, QString *refused = nullptr);
    // How long an ODBC login may wait for the server.
    static constexpr int loginTimeoutSeconds = 20;

private:
    // connect() on the thread that owns the connection.
    static Result connectHere(const ConnectionSettings &settings, DbError *error);
};
