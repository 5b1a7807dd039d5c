// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "OracleShapedDriver.h"
#include "UnixOdbc.h"
#include "data/SqliteFunctions.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QString>
#include <QtTest>

#include <sqlite3.h>

// The ways a test reaches its SQLite fixture file: the embedded driver itself, the
// drivers shaped like Qt's Oracle routes, and Qt's ODBC driver through a real driver
// manager (unixODBC with the SQLite ODBC driver). A database case runs once per route, from one
// `route` column of its _data() table. One more route is one more enum value and one more
// case in each switch below.
enum class Route {
    Sqlite,       // QSQLITE, as the program opens embedded files
    OracleShaped, // answers as QOCI does
    OdbcShaped,   // answers as QODBC over Oracle's ODBC driver does
    UnixOdbc,     // QODBC, unixODBC and the SQLite ODBC driver with the program's functions
};
Q_DECLARE_METATYPE(Route)

// Without unixODBC on Windows: that route runs on unixODBC with the SQLite ODBC driver,
// Linux only, so its rows are not in the tables there.
inline QList<Route> allRoutes()
{
#ifdef Q_OS_WIN
    return {Route::Sqlite, Route::OracleShaped, Route::OdbcShaped};
#else
    return {Route::Sqlite, Route::OracleShaped, Route::OdbcShaped, Route::UnixOdbc};
#endif
}

// The routes whose logins and failures a test can script.
inline QList<Route> shapedRoutes()
{
    return {Route::OracleShaped, Route::OdbcShaped};
}

inline const char *routeName(Route r)
{
    switch (r) {
    case Route::Sqlite:
        return "sqlite";
    case Route::OracleShaped:
        return "oracle-shaped";
    case Route::OdbcShaped:
        return "odbc-shaped";
    case Route::UnixOdbc:
        return "unixodbc";
    }
    return "?";
}

// The driver name that connection settings give for the route.
inline QString routeDriver(Route r)
{
    OracleShapedDriver::registerDrivers();
    switch (r) {
    case Route::Sqlite:
        return QStringLiteral("QSQLITE");
    case Route::OracleShaped:
        return QLatin1String(OracleShapedDriver::ociName);
    case Route::OdbcShaped:
        return QLatin1String(OracleShapedDriver::odbcName);
    case Route::UnixOdbc:
        return QStringLiteral("QODBC");
    }
    return QString();
}

// Whether the route answers as an Oracle server does (names in upper case, numbers as
// doubles, '' as NULL, ORA- errors).
inline bool isOracleRoute(Route r)
{
    return r == Route::OracleShaped || r == Route::OdbcShaped;
}

// The driver manager's files, with its trace, for the whole test process.
inline UnixOdbc &unixOdbc()
{
    static UnixOdbc odbc;
    return odbc;
}

// The route of the running test row.
inline Route currentRoute()
{
    return *static_cast<Route *>(QTest::qData("route", qMetaTypeId<Route>()));
}

// For a _data() function whose cases have no other columns: the route column and one row
// per route.
inline void addRouteRows()
{
    QTest::addColumn<Route>("route");
    for (Route r : allRoutes())
        QTest::newRow(routeName(r)) << r;
}

// For a _data() function with a table of its own: add the "route" column first, then
// each case through this, which adds it once per route; `values` streams the rest of
// the row: addRouteRows("calls", [](QTestData &d) { d << true; }).
template<class Values>
void addRouteRows(const char *caseName, Values values, const QList<Route> &routes = allRoutes())
{
    for (Route r : routes)
        values(QTest::addRow("%s: %s", routeName(r), caseName) << r);
}

// Opens the fixture file through the route under this connection name; false with the
// reason when it cannot. The SQLite route gets the Oracle functions the way the program
// registers them; the shaped routes log in with the script's user and password.
inline bool openRoute(Route r, const QString &file, const QString &connection, QString *why)
{
    QString connectTo = file;
    if (r == Route::UnixOdbc) {
        static const QString missing = unixOdbc().setUp(QString());
        if (!missing.isEmpty()) {
            *why = missing;
            return false;
        }
        // Without a data source: the driver and the file in the connection string.
        connectTo = QStringLiteral("DRIVER=%1;Database=%2;LoadExt=%3;NoCreat=1")
                        .arg(QStringLiteral(ATS_SQLITE_ODBC_DRIVER), file, QStringLiteral(ATS_SQLITE_EXTENSION));
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(routeDriver(r), connection);
    db.setDatabaseName(connectTo);
    if (isOracleRoute(r)) {
        db.setUserName(OracleShapedDriver::script().user);
        db.setPassword(OracleShapedDriver::script().password);
    }
    if (!db.open()) {
        *why = db.lastError().text();
        return false;
    }
    if (r == Route::Sqlite) {
        const QVariant handle = db.driver()->handle();
        if (qstrcmp(handle.typeName(), "sqlite3*") != 0) {
            *why = QStringLiteral("no sqlite3 handle");
            return false;
        }
        return SqliteFunctions::registerAll(*static_cast<sqlite3 *const *>(handle.constData()), why);
    }
    return true;
}

// Closes and forgets a connection that openRoute made.
inline void closeRoute(const QString &connection)
{
    QSqlDatabase::database(connection, false).close();
    QSqlDatabase::removeDatabase(connection);
}
