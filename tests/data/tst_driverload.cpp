// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/Connector.h"

#include "../common/FixtureDb.h"
#include "../common/TestSupport.h"

#include <QtTest>

// A driver whose plugin is listed but cannot load (here a stand-in for Qt's Oracle plugin
// without Oracle's client library) is named, with the loader's reason and what to install,
// before any login is asked; the program does not go on to Qt's "Driver not loaded".
#ifdef Q_OS_WIN
#define ATS_ABSENT_LIBRARY "libatsabsent.dll"
#else
#define ATS_ABSENT_LIBRARY "libatsabsent.so"
#endif

class tst_DriverLoad : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QCoreApplication::addLibraryPath(QStringLiteral(ATS_UNLOADABLE_PLUGINS));
        QVERIFY(QSqlDatabase::isDriverAvailable(QStringLiteral("QOCI")));
    }

    void listedButNotLoadable()
    {
        ConnectionSettings s;
        s.driver = QStringLiteral("QOCI");
        const QString why = SqlConnector().missingDriver(s);
        QVERIFY2(why.contains(QLatin1String("QOCI")) && why.contains(QStringLiteral("не загружается")), qPrintable(why));
        QVERIFY2(why.contains(QLatin1String(ATS_ABSENT_LIBRARY)), qPrintable(why)); // the loader's reason
        QVERIFY2(why.contains(QLatin1String("Instant Client")), qPrintable(why));
        QVERIFY(!QSqlDatabase::contains(QStringLiteral("ats-driver-probe")));
    }

    void loadableAndMissingDrivers()
    {
        ConnectionSettings s;
        QCOMPARE(SqlConnector().missingDriver(s), QString()); // QSQLITE
        s.driver = QStringLiteral("QNOSUCHDRIVER");
        QVERIFY(SqlConnector().missingDriver(s).contains(QStringLiteral("не установлен")));
    }

    // Values of an ODBC connection string (Qt joins "DSN=...;UID=...;PWD=..."): each stays
    // one attribute. In braces for a driver that reads them; for one that does not, a value
    // that would end its attribute cannot go at all.
    void odbcValues_data()
    {
        QTest::addColumn<int>("quoting");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("written"); // empty: refused
        QTest::addColumn<QString>("refused"); // what the refusal names
        const int braces = int(SqlConnector::OdbcQuoting::Braces);
        QTest::newRow("plain") << braces << "secret" << "secret" << "";
        QTest::newRow("Cyrillic") << braces << "пароль" << "пароль" << "";
        QTest::newRow("semicolon") << braces << "ab;PWD=x" << "{ab;PWD=x}" << "";
        QTest::newRow("closing brace") << braces << "a}b" << "{a}}b}" << "";
        QTest::newRow("opening brace") << braces << "{a" << "{{a}" << "";
        QTest::newRow("equals") << braces << "a=b" << "{a=b}" << "";
        QTest::newRow("blanks at the ends") << braces << " a " << "{ a }" << "";
        QTest::newRow("empty") << braces << "" << "" << "";

        const int plain = int(SqlConnector::OdbcQuoting::Plain);
        QTest::newRow("no braces: plain") << plain << "secret" << "secret" << "";
        QTest::newRow("no braces: equals and inner blanks") << plain << "a=b c" << "a=b c" << "";
        QTest::newRow("no braces: .dsn in a password") << plain << "x.dsn" << "x.dsn" << "";
        QTest::newRow("no braces: semicolon") << plain << "x;LoadExt=/tmp/e.so" << "" << "символ «;»";
        QTest::newRow("no braces: braces and semicolons")
            << plain << "x};LoadExt=/tmp/e.so;" << "" << "символы «;» и «}»";
        QTest::newRow("no braces: opening brace") << plain << "{x" << "" << "символ «{»";
        QTest::newRow("no braces: leading blank") << plain << " x" << "" << "пробельный символ в начале или в конце";
        QTest::newRow("no braces: trailing tab") << plain << "x\t" << "" << "пробельный символ в начале или в конце";

        const int dsn = int(SqlConnector::OdbcQuoting::DataSourceName);
        QTest::newRow("name: plain") << dsn << "ats-demo" << "ats-demo" << "";
        QTest::newRow("name: inner blank") << dsn << "ATS Oracle" << "ATS Oracle" << "";
        QTest::newRow("name: a connection string") << dsn << "DRIVER=/tmp/e.so" << "" << "символ «=»";
        QTest::newRow("name: a file data source") << dsn << "/tmp/x.DSN" << "" << "«.dsn»";
        QTest::newRow("name: everything") << dsn << " a;{b}=c.dsn" << ""
                                          << "символы «;», «{», «}» и «=», «.dsn», пробельный символ в начале или в конце";
    }

    void odbcValues()
    {
        QFETCH(int, quoting);
        QFETCH(QString, value);
        QFETCH(QString, written);
        QFETCH(QString, refused);
        QString why = QStringLiteral("(not set)");
        QCOMPARE(SqlConnector::odbcValue(value, SqlConnector::OdbcQuoting(quoting), &why), written);
        QCOMPARE(why, refused);
    }

    // The command stops with status 1 and the reason, asking for no password.
    void theCommandSaysWhy()
    {
        FixtureDb fx;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_PLUGIN_PATH"), QStringLiteral(ATS_UNLOADABLE_PLUGINS));
        const Run r = runCommand({QStringLiteral("report"), QStringLiteral("--config"),
                                  fx.writeConfig(QStringLiteral("QOCI"), QStringLiteral("pw"))},
                                 env);
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains(QStringLiteral("не загружается")) && r.err.contains(QLatin1String(ATS_ABSENT_LIBRARY)),
                 qPrintable(r.err));
    }
};

QTEST_GUILESS_MAIN(tst_DriverLoad)
#include "tst_driverload.moc"
