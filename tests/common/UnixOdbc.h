// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QtTest>

#ifndef Q_OS_WIN
#include <dlfcn.h>
#endif

// A data source of unixODBC and the SQLite ODBC driver on an SQLite file, loading the
// program's SQL functions as an extension; the driver manager traces every call. The
// driver manager's files are the object's own (ODBCSYSINI, ODBCINI), so one per process.
class UnixOdbc
{
public:
    static constexpr const char *dsn = "ats-fixture";

    // Empty when the data source is ready; otherwise what is missing.
    QString setUp(const QString &databaseFile)
    {
#ifdef Q_OS_WIN
        Q_UNUSED(databaseFile);
        return QStringLiteral("the ODBC route runs on unixODBC with the SQLite ODBC driver: Linux only");
#else
        const QString driver = QStringLiteral(ATS_SQLITE_ODBC_DRIVER);
        if (driver.isEmpty() || !QFile::exists(driver))
            return QStringLiteral("the SQLite ODBC driver is not installed (libsqliteodbc): run tools/setup.sh");
        const QString extension = QStringLiteral(ATS_SQLITE_EXTENSION);
        if (!QFile::exists(extension))
            return QStringLiteral("no SQL functions extension at %1").arg(extension);
        // The driver manager unloads its set-up library when it is done; kept mapped,
        // what that library holds for the process's life is named in leak reports.
        if (!dlopen("libodbcinst.so.2", RTLD_NOW | RTLD_NODELETE))
            return QStringLiteral("libodbcinst.so.2 does not load");
        if (!write(QStringLiteral("odbcinst.ini"),
                   QStringLiteral("[ODBC]\nTrace=Yes\nTraceFile=%1\n\n[ATS SQLite3]\nDriver=%2\n")
                       .arg(tracePath(), driver))
            || !write(QStringLiteral("odbc.ini"),
                      QStringLiteral("[%1]\nDriver=ATS SQLite3\nDatabase=%2\nLoadExt=%3\nNoCreat=1\n")
                          .arg(QLatin1String(dsn), databaseFile, extension)))
            return QStringLiteral("cannot write the driver manager's files in %1").arg(m_dir.path());
        qputenv("ODBCSYSINI", m_dir.path().toLocal8Bit());
        qputenv("ODBCINI", m_dir.filePath(QStringLiteral("odbc.ini")).toLocal8Bit());
        return QString();
#endif
    }

    QString tracePath() const { return m_dir.filePath(QStringLiteral("trace.log")); }
    QString dir() const { return m_dir.path(); }
    // The installed SQLite ODBC driver, as odbcinst.ini names it for the data source above.
    static QString driverLibrary() { return QStringLiteral(ATS_SQLITE_ODBC_DRIVER); }

    // One more driver in odbcinst.ini, and one more data source in odbc.ini, its lines
    // after the section header as given ("Driver=...\nDatabase=...\n").
    bool addDriver(const QString &name, const QString &library)
    {
        return append(QStringLiteral("odbcinst.ini"), QStringLiteral("\n[%1]\nDriver=%2\n").arg(name, library));
    }
    bool addDataSource(const QString &name, const QString &lines)
    {
        return append(QStringLiteral("odbc.ini"), QStringLiteral("\n[%1]\n%2").arg(name, lines));
    }

    // The C type of every parameter bound so far, as unixODBC's trace numbers them
    // (SQL_C_SLONG -16, SQL_C_WCHAR -8, SQL_C_SBIGINT -25, SQL_C_BINARY -2, ...).
    QStringList boundCTypes() const
    {
        QFile f(tracePath());
        if (!f.open(QIODevice::ReadOnly))
            return {QStringLiteral("(no trace at %1)").arg(tracePath())};
        const QString text = QString::fromUtf8(f.readAll());
        static const QRegularExpression cType(QStringLiteral(R"(C Type = (\S+))"));
        QStringList types;
        qsizetype from = 0;
        while (true) {
            const qsizetype at = text.indexOf(QLatin1String("SQLBindParameter.c"), from);
            if (at < 0)
                break;
            const QRegularExpressionMatch m = cType.match(text, at);
            if (m.hasMatch())
                types << m.captured(1);
            from = at + 1;
        }
        return types;
    }

private:
    bool write(const QString &name, const QString &text)
    {
        QFile f(m_dir.filePath(name));
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text.toUtf8()) >= 0;
    }

    bool append(const QString &name, const QString &text)
    {
        QFile f(m_dir.filePath(name));
        return f.open(QIODevice::WriteOnly | QIODevice::Append) && f.write(text.toUtf8()) >= 0;
    }

    QTemporaryDir m_dir;
};
