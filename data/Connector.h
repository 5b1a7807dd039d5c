#pragma once

#include "data/Settings.h"
#include "report/Statement.h"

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
};
