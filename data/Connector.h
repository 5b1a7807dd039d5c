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
    virtual Result connect(const ConnectionSettings &settings, DbError *error) = 0;
};

// The real thing: QSqlDatabase's default connection. Embedded files open read-only
// and get the Oracle functions that the statements use.
class SqlConnector : public Connector
{
public:
    Result connect(const ConnectionSettings &settings, DbError *error) override;
    static bool isCredentialError(const DbError &error);
};
