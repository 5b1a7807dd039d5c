// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/OdbcDataSource.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include "data/platform/SharedLibrary.h"

namespace {

// The driver manager's SQLGetPrivateProfileString (unixODBC's odbcinst, Windows' odbccp32),
// without its headers: section, key, default, buffer, buffer size, file ("odbc.ini" or
// "odbcinst.ini", found as the driver manager finds them).
using GetProfileString = int (*)(const char *, const char *, const char *, char *, int, const char *);

GetProfileString profileReader()
{
    // Kept loaded: unixODBC holds what it has read for the process's life.
    static const GetProfileString reader = [] {
#ifdef Q_OS_WIN
        const char *library = "odbccp32.dll";
#else
        const char *library = "libodbcinst.so.2";
#endif
        return reinterpret_cast<GetProfileString>(SharedLibrary::keptFunction(library, "SQLGetPrivateProfileString"));
    }();
    return reader;
}

bool isOracleDriver(const QString &fileName)
{
    return fileName.startsWith(QLatin1String("libsqora.so"));
}

// The SQLite ODBC driver: libsqlite3odbc.so (SQLite 3), libsqliteodbc.so (SQLite 2).
bool isSqliteDriver(const QString &fileName)
{
    static const QRegularExpression name(QStringLiteral("^libsqlite[0-9]*odbc[-.0-9]*\\.so"));
    return name.match(fileName).hasMatch();
}

} // namespace

OdbcDataSource::OdbcDataSource(const QString &name) : m_name(name) {}

QString OdbcDataSource::value(const char *section, const char *key, const char *file) const
{
    const GetProfileString read = profileReader();
    if (!read || !section || !*section)
        return QString();
    char buffer[4096] = {};
    const int n = read(section, key, "", buffer, int(sizeof buffer), file);
    if (n <= 0 || n >= int(sizeof buffer) - 1)
        return QString(); // none, or longer than any name we could trust
    return QFile::decodeName(QByteArray(buffer, n)).trimmed();
}

QStringList OdbcDataSource::driverLibraries() const
{
    if (m_name.isEmpty())
        return {};
    const QByteArray dsn = QFile::encodeName(m_name);
    const QString driver = value(dsn.constData(), "Driver", "odbc.ini");
    if (driver.isEmpty())
        return {};
    if (driver.contains(QLatin1Char('/')))
        return {driver};
    const QByteArray section = QFile::encodeName(driver);
    QStringList libraries;
    for (const char *key : {"Driver64", "Driver"}) {
        const QString library = value(section.constData(), key, "odbcinst.ini");
        if (!library.isEmpty())
            libraries << library;
    }
    return libraries;
}

bool OdbcDataSource::allLibraries(bool (*test)(const QString &fileName)) const
{
    const QStringList libraries = driverLibraries();
    if (libraries.isEmpty())
        return false;
    for (const QString &library : libraries) {
        // The name as written and the file a link of it ends at must both say so.
        const QFileInfo fi(library);
        const QString target = fi.canonicalFilePath();
        if (!test(fi.fileName()) || (!target.isEmpty() && !test(QFileInfo(target).fileName())))
            return false;
    }
    return true;
}

bool OdbcDataSource::readsBraces() const
{
    return allLibraries(isOracleDriver);
}

QString OdbcDataSource::databaseFile() const
{
    // Any library of the driver being SQLite's, by its name or the file a link of it
    // ends at, is enough to guard the file.
    bool sqlite = false;
    for (const QString &library : driverLibraries()) {
        const QFileInfo fi(library);
        const QString target = fi.canonicalFilePath();
        sqlite = sqlite || isSqliteDriver(fi.fileName()) || (!target.isEmpty() && isSqliteDriver(QFileInfo(target).fileName()));
    }
    if (!sqlite)
        return QString();
    return value(QFile::encodeName(m_name).constData(), "Database", "odbc.ini");
}
