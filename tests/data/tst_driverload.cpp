#include "data/Connector.h"

#include "../common/FixtureDb.h"
#include "../common/TestSupport.h"

#include <QtTest>

// A driver whose plugin is listed but cannot load (here a stand-in for Qt's Oracle plugin
// without Oracle's client library) is named, with the loader's reason and what to install,
// before any login is asked; the program does not go on to Qt's "Driver not loaded".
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
        QVERIFY2(why.contains(QLatin1String("libatsabsent.so")), qPrintable(why)); // the loader's reason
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

    // Values of an ODBC connection string (Qt joins "DSN=...;UID=...;PWD=..."): a password
    // with ";" or braces stays one attribute.
    void odbcValues_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("written");
        QTest::newRow("plain") << "secret" << "secret";
        QTest::newRow("Cyrillic") << "пароль" << "пароль";
        QTest::newRow("semicolon") << "ab;PWD=x" << "{ab;PWD=x}";
        QTest::newRow("closing brace") << "a}b" << "{a}}b}";
        QTest::newRow("opening brace") << "{a" << "{{a}";
        QTest::newRow("equals") << "a=b" << "{a=b}";
        QTest::newRow("blanks at the ends") << " a " << "{ a }";
        QTest::newRow("empty") << "" << "";
    }

    void odbcValues()
    {
        QFETCH(QString, value);
        QFETCH(QString, written);
        QCOMPARE(SqlConnector::odbcValue(value), written);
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
        QVERIFY2(r.err.contains(QStringLiteral("не загружается")) && r.err.contains(QLatin1String("libatsabsent.so")),
                 qPrintable(r.err));
    }
};

QTEST_GUILESS_MAIN(tst_DriverLoad)
#include "tst_driverload.moc"
