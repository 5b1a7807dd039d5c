#include "data/Connector.h"
#include "data/ErrorDisplay.h"
#include "data/LoginPrompt.h"
#include "data/Settings.h"
#include "data/TDMC.h"

#include "../common/FixtureDb.h"
#include "../common/TestSupport.h"

#include <QtTest>

namespace {

// Answers the login dialog from a script: each entry is a password, or an empty
// optional for "cancel".
class ScriptedPrompt : public LoginPrompt
{
public:
    QList<std::optional<QString>> answers;
    int asked = 0;
    bool ask(QString &, QString &password, QString &) override
    {
        const auto a = asked < answers.size() ? answers.at(asked) : std::optional<QString>();
        ++asked;
        if (!a)
            return false;
        password = *a;
        return true;
    }
};

// A server that accepts one password and then serves the fixture file.
class ScriptedServer : public Connector
{
public:
    explicit ScriptedServer(QString file) : m_file(std::move(file)) {}
    QString goodPassword = QStringLiteral("right");
    int attempts = 0;
    QString missingDriver(const ConnectionSettings &) const override { return QString(); }
    Result connect(const ConnectionSettings &s, DbError *error) override
    {
        ++attempts;
        if (s.password != goodPassword) {
            *error = DbError{QStringLiteral("ORA-01017: invalid username/password; logon denied"),
                             QStringLiteral("1017")};
            return BadCredentials;
        }
        ConnectionSettings local;
        local.database = m_file;
        return SqlConnector().connect(local, error);
    }

private:
    QString m_file;
};

ConnectionSettings embedded(const QString &file)
{
    ConnectionSettings s;
    s.database = file;
    return s;
}

ConnectionSettings server()
{
    ConnectionSettings s;
    // Oracle's plugin is never a Debian package: the scripted server needs no plugin at all.
    s.driver = QStringLiteral("QOCI");
    s.database = QStringLiteral("ATS");
    return s;
}

} // namespace

class tst_DataModule : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false).close();
        QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
    }

    void startsOnEmbeddedFile()
    {
        FixtureDb fx;
        fx.addStandardLists();
        fx.addCall(QStringLiteral("2001-12-03 10:00:00"), 3725, 61);
        fx.addCall(QStringLiteral("2001-12-03 11:00:00"), 0, 59.6);
        fx.addCall(QStringLiteral("2001-12-09 11:00:00"), 100, 0); // a Sunday: left out
        fx.addCall(QStringLiteral("2001-12-04 11:00:00"), 100, 0, 2); // another holding

        TDMC dmc;
        SqlConnector c;
        RecordingErrors errors;
        QString fatal;
        QVERIFY2(dmc.load(embedded(fx.path()), &c, nullptr, &errors, &fatal), qPrintable(fatal));
        QVERIFY(errors.shown.isEmpty());
        QVERIFY(dmc.QTRN->isOpen() && dmc.OCIQuery2->isOpen() && dmc.QHoldings->isOpen());

        QStringList trunks;
        for (int r = 0; r < dmc.QTRN->rowCount(); ++r)
            trunks << dmc.QTRN->value(r, 0).toString();
        trunks.sort();
        QCOMPARE(trunks, (QStringList{QString(), QStringLiteral("10"), QStringLiteral("20")}));

        // SQLite names a plain column as the table declares it; Oracle in upper case.
        QCOMPARE(dmc.OCIQuery2->columnNames().join(',').toUpper(), QStringLiteral("CDATE,I,TMI,O,TMO"));
        QCOMPARE(dmc.OCIQuery2->rowCount(), 1);
        QCOMPARE(dmc.OCIQuery2->value(0, 0), QVariant(QDate(2001, 12, 3)));
        QCOMPARE(dmc.OCIQuery2->value(0, 1).toDouble(), 62.08);
        QCOMPARE(dmc.OCIQuery2->value(0, 2).toString(), QStringLiteral("01:02:05"));
        QCOMPARE(dmc.OCIQuery2->value(0, 4).toString(), QStringLiteral("00:02:01"));

        QCOMPARE(dmc.holdingName(1), QStringLiteral("ООО «Связь»"));
        QCOMPARE(dmc.holdingKey(QStringLiteral("ооо «связь»")), QVariant(1LL));
        QVERIFY(dmc.holdingKey(QStringLiteral("нет такой")).isNull());
    }

    void initialStatementWithoutRows()
    {
        FixtureDb fx;
        fx.addStandardLists();
        TDMC dmc;
        SqlConnector c;
        QString fatal;
        QVERIFY2(dmc.load(embedded(fx.path()), &c, nullptr, nullptr, &fatal), qPrintable(fatal));
        QCOMPARE(dmc.OCIQuery2->columnNames().join(',').toUpper(), QStringLiteral("CDATE,I,TMI,O,TMO"));
        QCOMPARE(dmc.OCIQuery2->rowCount(), 0);
        QVERIFY(dmc.holdingName(7).isEmpty());
    }

    void startUpFailures_data()
    {
        QTest::addColumn<QString>("skip");
        QTest::addColumn<QString>("driver");
        QTest::addColumn<bool>("missingFile");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing file") << QString() << "QSQLITE" << true << "не найден";
        QTest::newRow("no holdings table") << "vedun_holding" << "QSQLITE" << false << "vedun_holding";
        QTest::newRow("no ATS_DB") << "ATS_DB" << "QSQLITE" << false << "ATS_DB";
        QTest::newRow("no v_ats_2") << "v_ats_2" << "QSQLITE" << false << "v_ats_2";
        QTest::newRow("driver not installed") << QString() << "QOCI" << false << "QOCI";
    }

    void startUpFailures()
    {
        QFETCH(QString, skip);
        QFETCH(QString, driver);
        QFETCH(bool, missingFile);
        QFETCH(QString, message);
        if (driver == QLatin1String("QOCI") && QSqlDatabase::isDriverAvailable(driver))
            QSKIP("the Oracle plugin is installed here");
        FixtureDb fx(skip.isEmpty() ? QStringList() : QStringList{skip});
        if (skip != QLatin1String("ATS_DB") && skip != QLatin1String("vedun_holding"))
            fx.addStandardLists();
        ConnectionSettings s = embedded(missingFile ? fx.dir() + QStringLiteral("/nothing.db") : fx.path());
        s.driver = driver;
        TDMC dmc;
        SqlConnector c;
        QString fatal;
        QVERIFY(!dmc.load(s, &c, nullptr, nullptr, &fatal));
        QVERIFY2(fatal.contains(message), qPrintable(fatal));
        if (driver == QLatin1String("QOCI"))
            QVERIFY2(fatal.contains(QLatin1String("QSQLITE")), qPrintable(fatal)); // names what is there
        if (missingFile)
            QVERIFY(!QFileInfo::exists(s.database)); // read-only: no empty file made
    }

    void loginFlow_data()
    {
        QTest::addColumn<QList<std::optional<QString>>>("answers");
        QTest::addColumn<bool>("starts");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("errorsShown");
        using A = QList<std::optional<QString>>;
        QTest::newRow("right at once") << A{QStringLiteral("right")} << true << true << 1 << 0;
        QTest::newRow("wrong then right") << A{QStringLiteral("x"), QStringLiteral("right")} << true << true << 2 << 1;
        QTest::newRow("three wrong") << A{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")} << false
                                     << false << 3 << 2;
        QTest::newRow("cancel then confirm") << A{std::nullopt, QStringLiteral("right")} << true << true << 2 << 0;
        // The load, each of the three queries, and DataModuleCreate once more.
        QTest::newRow("all cancelled") << A{} << true << false << 5 << 0;
    }

    void loginFlow()
    {
        QFETCH(QList<std::optional<QString>>, answers);
        QFETCH(bool, starts);
        QFETCH(bool, connected);
        QFETCH(int, asked);
        QFETCH(int, errorsShown);
        FixtureDb fx;
        fx.addStandardLists();
        ScriptedServer srv(fx.path());
        ScriptedPrompt prompt;
        prompt.answers = answers;
        RecordingErrors errors;
        TDMC dmc;
        QString fatal;
        QCOMPARE(dmc.load(server(), &srv, &prompt, &errors, &fatal), starts);
        QCOMPARE(dmc.isConnected(), connected);
        QCOMPARE(prompt.asked, asked);
        QCOMPARE(errors.shown.size(), errorsShown);
        if (!starts)
            QVERIFY2(fatal.contains(QStringLiteral("трёх")), qPrintable(fatal));
        if (connected)
            QVERIFY(dmc.QTRN->isOpen() && dmc.OCIQuery2->isOpen() && dmc.QHoldings->isOpen());
        if (starts && !connected)
            QVERIFY(!dmc.QTRN->isOpen() && !dmc.OCIQuery2->isOpen() && !dmc.QHoldings->isOpen());
    }

    void embeddedFileIsNeverWritten()
    {
        FixtureDb fx;
        fx.addStandardLists();
        TDMC dmc;
        SqlConnector c;
        QString fatal;
        QVERIFY(dmc.load(embedded(fx.path()), &c, nullptr, nullptr, &fatal));
        QSqlQuery q(QSqlDatabase::database());
        QVERIFY(!q.exec(QStringLiteral("DELETE FROM vedun_holding")));
        QVERIFY(!q.exec(QStringLiteral("CREATE TABLE x (a)")));
    }

    void settingsFile()
    {
        FixtureDb fx;
        QTemporaryDir dir;
        const QString ini = dir.path() + QStringLiteral("/a.ini");
        QFile f(ini);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[database]\ndriver=QODBC\ndatabase=ATSDSN\npassword=secret\n");
        f.close();
        QVERIFY(f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther));
        ConnectionSettings s;
        QString why;
        QVERIFY(Settings::load(ini, &s, &why));
        QCOMPARE(s.driver, QStringLiteral("QODBC"));
        QCOMPARE(s.database, QStringLiteral("ATSDSN"));
        QCOMPARE(s.user, QStringLiteral("vedun"));
        QCOMPARE(s.password, QStringLiteral("secret"));
        QVERIFY(!s.warning.isEmpty());
        QVERIFY(!s.warning.contains(QLatin1String("secret")));

        // A relative embedded path is taken relative to the settings file.
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("[database]\ndriver=QSQLITE\ndatabase=sub/calls.db\n");
        f.close();
        QVERIFY(Settings::load(ini, &s, &why));
        QCOMPARE(s.database, QDir(dir.path()).absoluteFilePath(QStringLiteral("sub/calls.db")));
        QVERIFY(s.warning.isEmpty());

        QVERIFY(!Settings::load(dir.path() + QStringLiteral("/none.ini"), &s, &why));
        QVERIFY(why.contains(QLatin1String("none.ini")));
    }
};

QTEST_GUILESS_MAIN(tst_DataModule)
#include "tst_datamodule.moc"
