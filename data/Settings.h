// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMap>
#include <QString>

#include <optional>

// Connection settings, read from an INI file that the program never writes:
//   [database] driver=QSQLITE|QOCI|QODBC, database=..., user=vedun, password=, timeout=SECONDS
//   [trunks] 101=30 (a trunk number and its installed channels; optional)
// Each value is the whole text after "=", blanks around it left out; one in double
// quotes is what stands between them, as written.
struct ConnectionSettings
{
    QString driver = QStringLiteral("QSQLITE");
    QString database;                    // file path, Oracle net service name or ODBC DSN
    QString user = QStringLiteral("vedun");
    QString password;                    // never logged or shown
    QString sourceFile;                  // the INI file read; empty for the built-in demo
    QString warning;                     // e.g. a password readable by other users
    QMap<qint64, int> trunkChannels;     // [trunks]: installed channels by trunk number
    QString trunksWarning;               // lines of [trunks] left out, by number
    int timeoutSeconds = 0;              // how long a statement may run; 0 for no limit

    bool isEmbedded() const { return driver == QLatin1String("QSQLITE"); }
};

class Settings
{
public:
    // The environment variable that may carry the password for runs without a window.
    static const char *passwordVariable() { return "ATS_REPORT_PASSWORD"; }

    // `configFile` given: that file, which must exist. Otherwise the user's own
    // file when present, else the demo database: beside the executable when it is there,
    // else ~/.local/share/ats-report/ats-demo.db.
    static bool load(const QString &configFile, ConnectionSettings *out, QString *error);

    // The longest time limit, in seconds, that can be set (a little under 25 days).
    static constexpr int maxTimeout = 2147483;
    // A time limit as written: whole seconds from 0 (none) to maxTimeout.
    static std::optional<int> timeoutValue(const QString &text);

    static QString userConfigPath();
    static QString demoDatabasePath();
    static QString userDemoDatabasePath();
};
