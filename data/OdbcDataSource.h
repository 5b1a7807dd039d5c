// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// A data source of the ODBC driver manager as its odbc.ini and odbcinst.ini describe it,
// read through unixODBC's set-up library (libodbcinst, opened when first asked). Where
// that library or the data source is missing, nothing is known of it.
class OdbcDataSource
{
public:
    explicit OdbcDataSource(const QString &name);

    // The shared libraries the driver manager may load for it: the data source's Driver=
    // when that is a path, else the Driver64= and Driver= of that driver in odbcinst.ini.
    // Empty when unknown.
    QStringList driverLibraries() const;

    // The driver reads a value in braces as one, "}}" for "}": Oracle's ODBC driver
    // does. False for every other driver and for an unknown one.
    bool readsBraces() const;

    // The database file the driver opens, for the SQLite ODBC driver its Database=
    // (a relative name is taken from the current folder, as the driver does). Empty
    // for another driver, which names no file of ours.
    QString databaseFile() const;

private:
    QString value(const char *section, const char *key, const char *file) const;
    bool allLibraries(bool (*test)(const QString &fileName)) const;

    QString m_name;
};
