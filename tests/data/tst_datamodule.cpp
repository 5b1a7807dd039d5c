// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/Connector.h"
#include "data/ErrorDisplay.h"
#include "data/LoginPrompt.h"
#include "data/OracleLogin.h"
#include "data/Settings.h"
#include "data/CallDatabase.h"

#include "../common/SystemFixtures.h"
#include "../common/DriverRoutes.h"
#include "../common/FixtureDb.h"
#include "../common/TestSupport.h"

#include <QScopeGuard>
#include <QSettings>
#include <QtTest>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <future>
#include <thread>

namespace {

// Answers the login dialog from a script: each entry is a password, or an empty
// optional for "cancel".
class ScriptedPrompt : public LoginPrompt
{
public:
    // Used in order, one entry per ask(). A null QString inside a filled optional is still an
    // answer (an empty password), so it differs from std::nullopt.
    QList<std::optional<QString>> answers;
    // Counts each call, cancelled ones too, and goes on past the end of answers. The login tests
    // compare it with the number of dialogs they expect.
    int asked = 0;
    // Returns false for a cancel and leaves password as it was; the two unnamed arguments stay
    // untouched either way, so whatever the caller passed in them is kept.
    bool ask(QString &, QString &password, QString &) override
    {
        // A script that has run out reads as "cancel". The size check has to come first, since
        // QList::at() must not be given an index outside the list. An empty script therefore
        // cancels each dialog, which the "all cancelled" rows use.
        const auto a = asked < answers.size() ? answers.at(asked) : std::optional<QString>();
        ++asked;
        if (!a)
            return false;
        password = *a;
        return true;
    }
};

// Sets just the file, so the driver stays at the default of ConnectionSettings. startUpFailures()
// overwrites the driver afterwards.
ConnectionSettings embedded(const QString &file)
{
    ConnectionSettings s;
    s.database = file;
    return s;
}

// The settings of a server route: the shaped driver's name, the fixture as its database.
ConnectionSettings serverRoute(Route route, const QString &file)
{
    ConnectionSettings s;
    s.driver = routeDriver(route);
    s.database = file;
    return s;
}

// The single place that chooses the routes for the driver tests; loginFlowOnDrivers,
// loginAnswersOnDrivers and lostSessionLogsInAgain all take their rows from here.
QList<Route> serverRoutes()
{
    return shapedRoutes();
}

ConnectionSettings server()
{
    ConnectionSettings s;
    // Oracle's plugin is never a Debian package: the scripted server needs no plugin at all.
    s.driver = QStringLiteral("QOCI");
    // Just a name: the connectors used with these settings open the fixture's file, whatever is
    // written here.
    s.database = QStringLiteral("ATS");
    return s;
}

} // namespace

// Tests of start-up, login and settings reading. Qt Test runs each private slot as a test, once
// for each row of the slot named with _data, and cleanup() after each run. A failed QVERIFY or
// QCOMPARE returns from the function at once, so anything that must be undone has to be undone
// before the checks or by a destructor. QFETCH finds a column by the name and type given to
// addColumn.
class tst_DataModule : public QObject
{
    Q_OBJECT

    // A settings file of these bytes in the folder; empty when it cannot be written.
    static QString writeIni(const QTemporaryDir &dir, const QByteArray &text)
    {
        const QString ini = dir.filePath(QStringLiteral("a.ini"));
        QFile f(ini);
        // A short write counts as a failure too, so a test does not go on with half a settings
        // file.
        if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size())
            return QString();
        // The QFile's destructor closes the file on return, which flushes it, so the text is on
        // disk before the caller loads it.
        return ini;
    }

private slots:
    // Runs after each test and each data row, once the test's own locals (queries, CallDatabase)
    // are gone. The driver script and the default connection are shared by the whole process, so a
    // leftover of either would leak into the next row.
    void cleanup()
    {
        OracleShapedDriver::script().reset();
        // The false keeps database() from opening the connection just to close it. The temporary
        // handle dies at the end of this statement, as it must: removeDatabase() warns and breaks
        // queries while a handle is still held.
        QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false).close();
        QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
    }

    // The whole path on a real SQLite file: load, three open queries, the figures of the initial
    // result, and looking up a holding in both directions. The four calls are picked so that the
    // first two alone count and fall on one day.
    void startsOnEmbeddedFile()
    {
        FixtureDb fx;
        fx.addStandardLists();
        // The last two numbers are seconds in and out. This call and the next one share a date, so
        // they must add up into one row: 3725 + 0 seconds in, 61 + 59.6 seconds out.
        fx.addCall(QStringLiteral("2001-12-03 10:00:00"), 3725, 61);
        fx.addCall(QStringLiteral("2001-12-03 11:00:00"), 0, 59.6);
        fx.addCall(QStringLiteral("2001-12-09 11:00:00"), 100, 0); // a Sunday: left out
        fx.addCall(QStringLiteral("2001-12-04 11:00:00"), 100, 0, 2); // another holding

        CallDatabase db;
        SqlConnector c;
        RecordingErrors errors;
        QString fatal;
        QVERIFY2(db.load(embedded(fx.path()), &c, nullptr, &errors, &fatal), qPrintable(fatal));
        QVERIFY(errors.shown.isEmpty());
        QVERIFY(db.trunkRoutes()->isOpen() && db.result()->isOpen() && db.holdings()->isOpen());

        // The rows are collected and sorted because the test does not depend on the query's order.
        // The entry without a trunk reads as an empty string and so sorts first.
        QStringList trunks;
        for (int r = 0; r < db.trunkRoutes()->rowCount(); ++r)
            trunks << db.trunkRoutes()->value(r, 0).toString();
        trunks.sort();
        QCOMPARE(trunks, (QStringList{QString(), QStringLiteral("10"), QStringLiteral("20")}));

        // SQLite names a plain column as the table declares it; Oracle in upper case.
        QCOMPARE(db.result()->columnNames().join(',').toUpper(), QStringLiteral("CDATE,I,TMI,O,TMO"));
        // One row from four calls: two merged by date, one dropped as a Sunday and one as
        // belonging to holding 2.
        QCOMPARE(db.result()->rowCount(), 1);
        QCOMPARE(db.result()->value(0, 0), QVariant(QDate(2001, 12, 3)));
        // Minutes rounded to two places: 3725 / 60 = 62.0833, so 62.08.
        QCOMPARE(db.result()->value(0, 1).toDouble(), 62.08);
        // The same total as a clock time: 3725 = 1 * 3600 + 2 * 60 + 5, so 01:02:05.
        QCOMPARE(db.result()->value(0, 2).toString(), QStringLiteral("01:02:05"));
        // 61 + 59.6 = 120.6 seconds, shown as the nearest whole second, 121, which is 00:02:01.
        // Cutting off the fraction would give 00:02:00.
        QCOMPARE(db.result()->value(0, 4).toString(), QStringLiteral("00:02:01"));

        QCOMPARE(db.holdingName(1), QStringLiteral("ООО «Связь»"));
        // The lookup by name ignores case for Cyrillic letters too, which SQLite's built-in
        // comparison does not do by itself. A name that is not in the list gives a null QVariant,
        // not 0.
        QCOMPARE(db.holdingKey(QStringLiteral("ооо «связь»")), QVariant(1LL));
        QVERIFY(db.holdingKey(QStringLiteral("нет такой")).isNull());
    }

    // With no calls the result must still open and know its column names, so that an empty table
    // can be shown with its headers. The load also gets no error display here, so a null one has
    // to be accepted.
    void initialStatementWithoutRows()
    {
        FixtureDb fx;
        fx.addStandardLists();
        CallDatabase db;
        SqlConnector c;
        QString fatal;
        QVERIFY2(db.load(embedded(fx.path()), &c, nullptr, nullptr, &fatal), qPrintable(fatal));
        QCOMPARE(db.result()->columnNames().join(',').toUpper(), QStringLiteral("CDATE,I,TMI,O,TMO"));
        QCOMPARE(db.result()->rowCount(), 0);
        // An unknown key gives an empty name.
        QVERIFY(db.holdingName(7).isEmpty());
    }

    // A command without a window leaves the result query closed: the stored initial
    // statement is not run (a file without v_ats_2 loads), the lists are read as always and
    // the result query runs a statement of its own afterwards.
    void loadWithoutInitialResult()
    {
        // The list names what the fixture leaves out. With the default argument the same gap makes
        // load() fail, as the "no v_ats_2" row of startUpFailures shows, so a load that succeeds
        // here proves the stored statement was not run.
        FixtureDb fx(QStringList{QStringLiteral("v_ats_2")});
        fx.addStandardLists();
        CallDatabase db;
        SqlConnector c;
        RecordingErrors errors;
        QString fatal;
        QVERIFY2(db.load(embedded(fx.path()), &c, nullptr, &errors, &fatal, CallDatabase::InitialResult::LeftClosed),
                 qPrintable(fatal));
        QVERIFY(errors.shown.isEmpty());
        QVERIFY(db.trunkRoutes()->isOpen());
        QVERIFY(db.holdings()->isOpen());
        QVERIFY(!db.result()->isOpen());
        // A closed query answers with zero rows, so callers may ask for the count without checking
        // isOpen() first.
        QCOMPARE(db.result()->rowCount(), 0);
        QCOMPARE(db.holdingName(1), QStringLiteral("ООО «Связь»"));
        // openQueries(), run again, keeps it closed too.
        db.openQueries();
        QVERIFY(!db.result()->isOpen());
        QVERIFY(errors.shown.isEmpty());

        // Reads a table that this fixture does have. The count query gives one row however many
        // holdings there are.
        db.result()->setSql(QStringLiteral("select count(*) from vedun_holding"));
        DbError e;
        QVERIFY2(db.result()->open(&e), qPrintable(e.text()));
        QCOMPARE(db.result()->rowCount(), 1);
    }

    // skip is the table or view the fixture is built without, and message a piece of the text the
    // user must see. For a missing table or view that piece is its name.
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
        // The message must contain the name of the driver that was asked for; startUpFailures()
        // also looks for an installed one in it.
        QTest::newRow("driver not installed") << QString() << "QOCI" << false << "QOCI";
    }

    // load() must return false and give its reason through fatal. No prompt and no error display
    // are passed, so fatal is the one way the reason can come out.
    void startUpFailures()
    {
        QFETCH(QString, skip);
        QFETCH(QString, driver);
        QFETCH(bool, missingFile);
        QFETCH(QString, message);
        // With the plugin present the load would fail for another reason, or try to reach a
        // server, so the row means something just where the plugin is absent.
        if (driver == QLatin1String("QOCI") && QSqlDatabase::isDriverAvailable(driver))
            QSKIP("the Oracle plugin is installed here");
        FixtureDb fx(skip.isEmpty() ? QStringList() : QStringList{skip});
        // The standard lists are rows of these tables, so they can be filled in just when both
        // tables exist.
        if (skip != QLatin1String("ATS_DB") && skip != QLatin1String("vedun_holding"))
            fx.addStandardLists();
        // The missing file is named inside the fixture's own folder, which exists, so the file
        // itself is the one thing lacking.
        ConnectionSettings s = embedded(missingFile ? fx.dir() + QStringLiteral("/nothing.db") : fx.path());
        s.driver = driver;
        CallDatabase db;
        SqlConnector c;
        QString fatal;
        QVERIFY(!db.load(s, &c, nullptr, nullptr, &fatal));
        QVERIFY2(fatal.contains(message), qPrintable(fatal));
        if (driver == QLatin1String("QOCI"))
            QVERIFY2(fatal.contains(QLatin1String("QSQLITE")), qPrintable(fatal)); // names what is there
        // SQLite creates a missing file when it opens one for writing. If the file were there
        // after the failed load, the next start would find an empty database instead of reporting
        // a missing one.
        if (missingFile)
            QVERIFY(!QFileInfo::exists(s.database)); // read-only: no empty file made
    }

    // starts is what load() returns, and connected whether there is a session afterwards. The two
    // differ on a cancel: the program starts without a connection, while three wrong passwords
    // stop it.
    void loginFlow_data()
    {
        QTest::addColumn<QList<std::optional<QString>>>("answers");
        QTest::addColumn<bool>("starts");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("errorsShown");
        using A = QList<std::optional<QString>>;
        QTest::newRow("right at once") << A{QStringLiteral("right")} << true << true << 1 << 0;
        // One wrong password shows one error, then the dialog comes again: two asks, one error.
        QTest::newRow("wrong then right") << A{QStringLiteral("x"), QStringLiteral("right")} << true << true << 2 << 1;
        // Three asks but two errors shown: the third refusal ends the start, and its text goes
        // into fatal instead of the error display.
        QTest::newRow("three wrong") << A{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")} << false
                                     << false << 3 << 2;
        // A cancel shows no error and does not stop the load. The queries opened next ask again,
        // and the second dialog succeeds.
        QTest::newRow("cancel then confirm") << A{std::nullopt, QStringLiteral("right")} << true << true << 2 << 0;
        // The load, each of the three queries, and openQueries() once more.
        QTest::newRow("all cancelled") << A{} << true << false << 5 << 0;
    }

    // Runs the flow against ScriptedServer, which stands in for the connector, so what is tested
    // is how CallDatabase reacts to the answers and not how a driver reports them.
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
        CallDatabase db;
        QString fatal;
        QCOMPARE(db.load(server(), &srv, &prompt, &errors, &fatal), starts);
        QCOMPARE(db.isConnected(), connected);
        QCOMPARE(prompt.asked, asked);
        QCOMPARE(errors.shown.size(), errorsShown);
        // The message has to name the three attempts in words.
        if (!starts)
            QVERIFY2(fatal.contains(QStringLiteral("трёх")), qPrintable(fatal));
        // When a later dialog succeeded, all three queries must be open, also those that came
        // before it in the order of opening. The openQueries() run once more at the end brings
        // those in.
        if (connected)
            QVERIFY(db.trunkRoutes()->isOpen() && db.result()->isOpen() && db.holdings()->isOpen());
        if (starts && !connected)
            QVERIFY(!db.trunkRoutes()->isOpen() && !db.result()->isOpen() && !db.holdings()->isOpen());
    }

    // Oracle's answers to a login, by their exact codes: which ask again (within the three
    // attempts), which stop at once with a message of their own, which go on with a word.
    void loginAnswers_data()
    {
        QTest::addColumn<QString>("answer");   // the server's first answer
        QTest::addColumn<bool>("credentials"); // how the driver classed it
        QTest::addColumn<int>("asked");        // logins asked for, of "right" each time
        QTest::addColumn<bool>("connected");
        QTest::addColumn<QString>("shown");    // what the operator is told (an error or a warning)
        QTest::addColumn<QString>("fatal");    // the start-up failure, empty when it starts
        const QString locked = QStringLiteral("ORA-28000: the account is locked");
        // The row pair 1017 and 1005 shows that the code decides and not the class: the first
        // comes as bad credentials and the second as a plain failure, yet both lead to a second
        // dialog.
        QTest::newRow("1017 wrong password") << "ORA-01017: invalid username/password; logon denied" << true << 2
                                             << true << "ORA-01017" << "";
        QTest::newRow("1005 empty password") << "ORA-01005: null password given; logon denied" << false << 2 << true
                                             << "ORA-01005" << "";
        // Classed as bad credentials like a wrong password, but asking again cannot unlock an
        // account, so it must stop after one dialog.
        QTest::newRow("28000 locked") << locked << true << 1 << false << "" << "Учётная запись заблокирована";
        QTest::newRow("28001 expired") << "ORA-28001: the password has expired" << false << 1 << false << ""
                                       << "Срок действия пароля истёк";
        QTest::newRow("12154 name") << "ORA-12154: TNS:could not resolve the connect identifier specified" << false
                                    << 1 << false << "" << "Имя базы данных не найдено";
        QTest::newRow("12514 service") << "ORA-12514: TNS:listener does not currently know of service" << false << 1
                                       << false << "" << "не знает такой службы";
        QTest::newRow("12541 listener") << "ORA-12541: TNS:no listener" << false << 1 << false << ""
                                        << "нет прослушивателя";
        QTest::newRow("12170 timeout") << "ORA-12170: TNS:Connect timeout occurred" << false << 1 << false << ""
                                       << "истекло время подключения";
        // The number 28000 is here the error's separate code, not an ORA- code in the text. It
        // must lead to a new dialog and not be taken for ORA-28000, the locked account above.
        QTest::newRow("ODBC 28000 without an ORA- code")
            << "[unixODBC] invalid authorization, logon denied" << true << 2 << true << "invalid authorization" << "";
        // A warning, not a refusal: the login works, one message is shown and the program starts
        // connected.
        QTest::newRow("28002 will expire") << "ORA-28002: the password will expire within 7 days" << false << 1
                                           << true << "Срок действия пароля скоро истечёт" << "";
    }

    // Joins a scripted first answer with a real connection to the fixture, so that a login that
    // goes through leaves working queries behind it.
    void loginAnswers()
    {
        QFETCH(QString, answer);
        QFETCH(bool, credentials);
        QFETCH(int, asked);
        QFETCH(bool, connected);
        QFETCH(QString, shown);
        QFETCH(QString, fatal);
        FixtureDb fx;
        fx.addStandardLists();
        // The first attempt gets the answer (a warning comes with a login that succeeds),
        // every later one connects.
        struct Server : Connector
        {
            QString file, answer;
            bool credentials = false;
            int attempts = 0;
            // An empty string means that the driver is there, so load() goes on to the login
            // without any plugin installed.
            QString missingDriver(const ConnectionSettings &) const override { return QString(); }
            Result connect(const ConnectionSettings &, DbError *error) override
            {
                const bool warning = answer.startsWith(QLatin1String("ORA-28002"));
                // The increment after the comparison makes this true for the first attempt alone.
                // The second argument of DbError is the separate code, filled in for the ODBC row
                // and left empty for the others, whose code stands in the text.
                if (attempts++ == 0) {
                    *error = DbError{answer, answer.startsWith(QLatin1String("[unixODBC]")) ? QStringLiteral("28000")
                                                                                            : QString()};
                    // The 28002 row does not return here: it keeps the text in *error and goes on
                    // to a login that succeeds.
                    if (!warning)
                        return credentials ? BadCredentials : Failed;
                }
                ConnectionSettings local;
                local.database = file;
                DbError ignored;
                // The real connector gets a throw-away error object in the warning row, so it
                // cannot overwrite the warning already stored in *error. In the other rows its
                // error is passed on to the caller.
                return SqlConnector().connect(local, warning ? &ignored : error);
            }
        } srv;
        srv.file = fx.path();
        srv.answer = answer;
        srv.credentials = credentials;
        ScriptedPrompt prompt;
        // Three answers are ready though no row needs more than two. If asked is 1, the flow
        // stopped by itself and not because the script ran out.
        prompt.answers = {QStringLiteral("right"), QStringLiteral("right"), QStringLiteral("right")};
        RecordingErrors errors;
        CallDatabase db;
        QString why;
        QCOMPARE(db.load(server(), &srv, &prompt, &errors, &why), fatal.isEmpty());
        QCOMPARE(prompt.asked, asked);
        QCOMPARE(db.isConnected(), connected);
        if (fatal.isEmpty()) {
            QVERIFY(why.isEmpty());
        } else {
            QVERIFY2(why.contains(fatal), qPrintable(why));
            QVERIFY2(why.contains(answer), qPrintable(why)); // the server's own words too
        }
        if (shown.isEmpty()) {
            QVERIFY2(errors.shown.isEmpty(), qPrintable(errors.shown.join(QLatin1Char('\n'))));
        } else {
            // Exactly one message: a warning must not be repeated when the three queries are
            // opened after the login.
            QCOMPARE(errors.shown.size(), 1);
            QVERIFY2(errors.shown.first().contains(shown), qPrintable(errors.shown.first()));
        }
    }

    // The same login flow through the real connector on drivers that answer as Oracle's
    // do: the driver's own error decides, as QSqlDatabase reports it.
    void loginFlowOnDrivers_data()
    {
        QTest::addColumn<Route>("route");
        QTest::addColumn<QList<std::optional<QString>>>("answers");
        QTest::addColumn<bool>("starts");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("errorsShown");
        using A = QList<std::optional<QString>>;
        // Adds one row per route under the same name. The values must be streamed in the order of
        // the addColumn() calls; route comes first and is not in this list, as addRouteRows
        // supplies it.
        const auto row = [](const char *name, const A &answers, bool starts, bool connected, int asked, int shown) {
            addRouteRows(name, [&](QTestData &d) { d << answers << starts << connected << asked << shown; },
                         serverRoutes());
        };
        row("right at once", A{QStringLiteral("right")}, true, true, 1, 0);
        row("wrong then right", A{QStringLiteral("x"), QStringLiteral("right")}, true, true, 2, 1);
        // QString() is a confirmed dialog with an empty password, not a cancel. The driver refuses
        // it, so there is one error and a second dialog.
        row("empty then right", A{QString(), QStringLiteral("right")}, true, true, 2, 1);
        row("three wrong", A{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, false, false, 3, 2);
        row("cancel then confirm", A{std::nullopt, QStringLiteral("right")}, true, true, 2, 0);
        row("all cancelled", A{}, true, false, 5, 0);
    }

    // Same expectations as loginFlow, but with SqlConnector and an SQL driver in between, so the
    // error's text and code take the way a real driver's would.
    void loginFlowOnDrivers()
    {
        QFETCH(Route, route);
        QFETCH(QList<std::optional<QString>>, answers);
        QFETCH(bool, starts);
        QFETCH(bool, connected);
        QFETCH(int, asked);
        QFETCH(int, errorsShown);
        FixtureDb fx;
        fx.addStandardLists();
        SqlConnector connector;
        ScriptedPrompt prompt;
        prompt.answers = answers;
        RecordingErrors errors;
        CallDatabase db;
        QString fatal;
        QCOMPARE(db.load(serverRoute(route, fx.path()), &connector, &prompt, &errors, &fatal), starts);
        QCOMPARE(db.isConnected(), connected);
        QCOMPARE(prompt.asked, asked);
        QCOMPARE(errors.shown.size(), errorsShown);
        // Counts the logins that reached the driver: one for each filled answer, none for a
        // cancel. "cancel then confirm" gives two dialogs but one attempt, and "all cancelled"
        // five dialogs and no attempt. The script is shared, so this relies on cleanup() having
        // reset it after the row before.
        QCOMPARE(OracleShapedDriver::script().attempts, int(std::count_if(answers.begin(), answers.end(),
                                                                           [](const auto &a) { return bool(a); })));
        for (const QString &e : std::as_const(errors.shown)) {
            // The refusals in these rows are ORA-01017 and ORA-01005. The ODBC route puts its own
            // bracketed prefix in front, and the text is shown with it.
            QVERIFY2(e.startsWith(QLatin1String("ORA-0")) || e.startsWith(QLatin1String("[Oracle][ODBC][Ora]ORA-0")),
                     qPrintable(e));
            QVERIFY2(e == e.trimmed(), qPrintable(e)); // Oracle's line break at the end is not shown
        }
        // The last refusal is not shown as an error of its own, so the final message must carry
        // the server's words next to the count of attempts.
        if (!starts)
            QVERIFY2(fatal.contains(QStringLiteral("трёх")) && fatal.contains(QLatin1String("ORA-01017")),
                     qPrintable(fatal));
        if (connected) {
            QVERIFY(db.trunkRoutes()->isOpen() && db.result()->isOpen() && db.holdings()->isOpen());
            // Compared without toUpper(), unlike the embedded file's test: the shaped drivers give
            // names in upper case, as Oracle does for unquoted names.
            QCOMPARE(db.result()->columnNames(), (QStringList{"CDATE", "I", "TMI", "O", "TMO"}));
            QCOMPARE(db.holdingName(2), QStringLiteral("АО Телеком"));
            QCOMPARE(db.holdingKey(QStringLiteral("ао телеком")), QVariant(2LL));
        }
        if (starts && !connected)
            QVERIFY(!db.trunkRoutes()->isOpen() && !db.result()->isOpen() && !db.holdings()->isOpen());
    }

    // Oracle's answers to a login by their codes, as the drivers give them.
    void loginAnswersOnDrivers_data()
    {
        QTest::addColumn<Route>("route");
        QTest::addColumn<int>("code");      // the server's first answer
        QTest::addColumn<int>("asked");     // logins asked for, of "right" each time
        QTest::addColumn<bool>("connected");
        QTest::addColumn<QString>("shown"); // what the operator is told (an error or a warning)
        QTest::addColumn<QString>("fatal"); // the start-up failure, empty when it starts
        // As in loginFlowOnDrivers_data: the order of streaming is the order of the columns after
        // route. There is no column for how the error is classed, since the driver's error and
        // SqlConnector settle that here.
        const auto row = [](const char *name, int code, int asked, bool connected, const QString &shown,
                            const QString &fatal) {
            addRouteRows(name, [&](QTestData &d) { d << code << asked << connected << shown << fatal; },
                         serverRoutes());
        };
        row("1017 wrong password", 1017, 2, true, "ORA-01017", "");
        row("1005 empty password", 1005, 2, true, "ORA-01005", "");
        row("28000 locked", 28000, 1, false, "", "Учётная запись заблокирована");
        row("28001 expired", 28001, 1, false, "", "Срок действия пароля истёк");
        row("12154 name", 12154, 1, false, "", "Имя базы данных не найдено");
        row("12514 service", 12514, 1, false, "", "не знает такой службы");
        row("12541 listener", 12541, 1, false, "", "нет прослушивателя");
        row("12170 timeout", 12170, 1, false, "", "истекло время подключения");
        // The one row here that has both a message and a connection after the first dialog.
        row("28002 will expire", 28002, 1, true, "Срок действия пароля скоро истечёт", "");
    }

    // Checks on each route that the connector finds the Oracle code in what the driver reports and
    // that CallDatabase chooses the same way out as in loginAnswers.
    void loginAnswersOnDrivers()
    {
        QFETCH(int, code);
        QFETCH(Route, route);
        QFETCH(int, asked);
        QFETCH(bool, connected);
        QFETCH(QString, shown);
        QFETCH(QString, fatal);
        FixtureDb fx;
        fx.addStandardLists();
        // One scripted answer, for the first login. The rows that ask again expect the second
        // login to go through.
        OracleShapedDriver::script().answers = {code};
        SqlConnector connector;
        ScriptedPrompt prompt;
        prompt.answers = {QStringLiteral("right"), QStringLiteral("right"), QStringLiteral("right")};
        RecordingErrors errors;
        CallDatabase db;
        QString why;
        QCOMPARE(db.load(serverRoute(route, fx.path()), &connector, &prompt, &errors, &why), fatal.isEmpty());
        QCOMPARE(prompt.asked, asked);
        QCOMPARE(db.isConnected(), connected);
        if (fatal.isEmpty()) {
            QVERIFY2(why.isEmpty(), qPrintable(why));
        } else {
            QVERIFY2(why.contains(fatal), qPrintable(why));
            // The driver's text ends with a line break, which is cut before it goes into the
            // message, so the expected text is trimmed as well.
            QVERIFY2(why.contains(OracleShapedDriver::oracleText(code).trimmed()), qPrintable(why));
        }
        QCOMPARE(errors.shown.size(), shown.isEmpty() ? 0 : 1);
        if (!shown.isEmpty() && !errors.shown.isEmpty())
            QVERIFY2(errors.shown.first().contains(shown), qPrintable(errors.shown.first()));
    }

    // A session that drops under a statement: the connection still says it is open, the
    // statement fails with ORA-03113, and the next report logs in again (asking for the
    // password, which the first login used up) and runs.
    void lostSessionLogsInAgain_data()
    {
        QTest::addColumn<Route>("route");
        // No scenario columns: each route plays the same story.
        for (Route r : serverRoutes())
            QTest::newRow(routeName(r)) << r;
    }

    // Follows one session through loss, report, new login and an ordinary error. The order
    // matters: noteError() is what makes the loss known, and refreshConnection() is what logs in
    // again.
    void lostSessionLogsInAgain()
    {
        QFETCH(Route, route);
        FixtureDb fx;
        fx.addStandardLists();
        fx.addCall(QStringLiteral("2001-12-03 10:00:00"), 3725, 61);
        SqlConnector connector;
        ScriptedPrompt prompt;
        // One answer for the start and one for the login after the drop. A third dialog would be
        // read as a cancel and fail the checks below.
        prompt.answers = {QStringLiteral("right"), QStringLiteral("right")};
        RecordingErrors errors;
        CallDatabase db;
        QString fatal;
        QVERIFY2(db.load(serverRoute(route, fx.path()), &connector, &prompt, &errors, &fatal), qPrintable(fatal));
        QCOMPARE(db.result()->rowCount(), 1);
        // The rest of the test calls through this pointer, also after the new login. That works
        // because the connection is closed and opened again, not removed, so QSqlDatabase keeps
        // the same driver object.
        OracleShapedDriver *driver = OracleShapedDriver::of(QSqlDatabase::database());
        QVERIFY(driver);
        driver->drop();

        DbError e;
        QVERIFY(!db.result()->open(&e));
        QCOMPARE(OracleLogin::code(e), 3113);
        // The point of the test: isOpen() still says true after the failed statement, so it cannot
        // be used to notice the loss. The error code has to tell.
        QVERIFY(QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false).isOpen());
        // Given the lost-session error, this closes the connection but does not log in: the dialog
        // count stays at 1 until refreshConnection() is called.
        db.noteError(e);
        QVERIFY(!db.isConnected());
        QVERIFY(!QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false).isOpen());
        QCOMPARE(prompt.asked, 1);

        QString why;
        QVERIFY2(db.refreshConnection(&why), qPrintable(why));
        QCOMPARE(prompt.asked, 2);
        QVERIFY(!driver->isDropped());
        // The same query object opens again with the statement it already had; nothing has to be
        // set anew after the login.
        QVERIFY2(db.result()->open(&e), qPrintable(e.text()));
        QCOMPARE(db.result()->rowCount(), 1);
        QCOMPARE(db.result()->value(0, QStringLiteral("TMI")).toString(), QStringLiteral("01:02:05"));
        QVERIFY(errors.shown.isEmpty());

        // An error that is no lost session keeps the connection.
        driver->failNextExec(1722, QStringLiteral("invalid number"));
        QVERIFY(!db.result()->open(&e));
        QCOMPARE(OracleLogin::code(e), 1722);
        db.noteError(e);
        QVERIFY(db.isConnected());
        QVERIFY2(db.refreshConnection(&why), qPrintable(why));
        QCOMPARE(prompt.asked, 2);
        QVERIFY(db.result()->open(&e));
    }

    // Tries one change of rows and one change of the schema on the connection that load() opened;
    // both must be refused by the database itself, not just avoided by the program.
    void embeddedFileIsNeverWritten()
    {
        FixtureDb fx;
        fx.addStandardLists();
        CallDatabase db;
        SqlConnector c;
        QString fatal;
        QVERIFY(db.load(embedded(fx.path()), &c, nullptr, nullptr, &fatal));
        // Uses the default connection, the one load() sets up, so the limits tested are those the
        // program's own queries run under.
        QSqlQuery q(QSqlDatabase::database());
        QVERIFY(!q.exec(QStringLiteral("DELETE FROM vedun_holding")));
        QVERIFY(!q.exec(QStringLiteral("CREATE TABLE x (a)")));
    }

    // Loads the same path three ways: with a password that others can read, with a relative
    // embedded path, and with a name that does not exist.
    void settingsFile()
    {
        FixtureDb fx;
        QTemporaryDir dir;
        const QString ini = dir.path() + QStringLiteral("/a.ini");
        QFile f(ini);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[database]\ndriver=QODBC\ndatabase=ATSDSN\npassword=secret\n");
        f.close();
        // Others may read the file while it holds a password; this pair of facts is what brings
        // the warning checked below.
        QVERIFY(f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther));
        ConnectionSettings s;
        QString why;
        QVERIFY(Settings::load(ini, &s, &why));
        QCOMPARE(s.driver, QStringLiteral("QODBC"));
        QCOMPARE(s.database, QStringLiteral("ATSDSN"));
        // The file has no user key, so the default name is used.
        QCOMPARE(s.user, QStringLiteral("vedun"));
        QCOMPARE(s.password, QStringLiteral("secret"));
        QVERIFY(!s.warning.isEmpty());
        // The warning is shown to the user, so the password itself must not be part of it.
        QVERIFY(!s.warning.contains(QLatin1String("secret")));

        // A relative embedded path is taken relative to the settings file.
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("[database]\ndriver=QSQLITE\ndatabase=sub/calls.db\n");
        f.close();
        QVERIFY(Settings::load(ini, &s, &why));
        QCOMPARE(s.database, QDir(dir.path()).absoluteFilePath(QStringLiteral("sub/calls.db")));
        // Writing the file anew does not change its permissions, so others can still read it. The
        // warning is gone because there is no password in it any more; it also shows that load()
        // clears the warning of an earlier call on the same object.
        QVERIFY(s.warning.isEmpty());

        QVERIFY(!Settings::load(dir.path() + QStringLiteral("/none.ini"), &s, &why));
        QVERIFY(why.contains(QLatin1String("none.ini")));
    }

    // What --config names must be a regular file holding [database]'s database key; else
    // the message says what it is, or which key is missing, for every driver. A FIFO is
    // never opened: that would wait for a writer.
    void settingsFileRefused_data()
    {
        QTest::addColumn<QString>("kind"); // "file" with `text`, "folder", "fifo", "device", "link to folder"
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("message"); // %1: the path given
        // %1 stays in the text here, since the path is known just when the test makes its
        // temporary folder; arg(path) fills it in at the comparison.
        const QString noKey = QStringLiteral("В файле настроек %1 нет ключа database в разделе [database]");
        QTest::newRow("a folder") << "folder" << QByteArray() << "Файл настроек %1 — не обычный файл, а папка";
        QTest::newRow("a symbolic link to a folder")
            << "link to folder" << QByteArray() << "Файл настроек %1 — не обычный файл, а папка";
        QTest::newRow("a FIFO") << "fifo" << QByteArray()
                                << "Файл настроек %1 — не обычный файл, а именованный канал (FIFO)";
        QTest::newRow("a device") << "device" << QByteArray() << "Файл настроек %1 — не обычный файл, а устройство";
        QTest::newRow("an empty file") << "file" << QByteArray() << noKey;
        // Keys before the first section header belong to no section, so driver=QOCI at the top
        // does not count.
        QTest::newRow("no database section") << "file" << QByteArray("driver=QOCI\npassword=x\n[other]\nuser=u\n")
                                             << noKey;
        QTest::newRow("the section without keys") << "file" << QByteArray("[database]\n") << noKey;
        QTest::newRow("QSQLITE without database") << "file" << QByteArray("[database]\ndriver=QSQLITE\nuser=u\n")
                                                  << noKey;
        QTest::newRow("QOCI without database") << "file" << QByteArray("[database]\ndriver=QOCI\npassword=p\n")
                                               << noKey;
        QTest::newRow("QODBC without database") << "file" << QByteArray("[database]\ndriver=QODBC\n") << noKey;
        // The key is present in the file but under [other], so it is reported as missing.
        QTest::newRow("database in another section")
            << "file" << QByteArray("[other]\ndatabase=/x.db\n[database]\ndriver=QOCI\n") << noKey;
        QTest::newRow("Database, in another case") << "file" << QByteArray("[database]\nDatabase=/x.db\n") << noKey;
        // A word without "=" is no key. This differs from "database=", an empty value, which
        // settingsValues accepts.
        QTest::newRow("database without =") << "file" << QByteArray("[database]\ndatabase\n") << noKey;
    }
    // Makes the thing named by kind at path, loads it in a second thread, and compares the whole
    // message. Pipes and devices differ by platform, hence the branches.
    void settingsFileRefused()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, text);
        QFETCH(QString, message);
        QTemporaryDir dir;
        QString path = dir.filePath(QStringLiteral("a.ini"));
#ifdef Q_OS_WIN
        // INVALID_HANDLE_VALUE means "nothing to close". The guard closes the pipe on any way out,
        // also on a failed check, and the branch that closes it early sets this value again so
        // that it is not closed twice.
        HANDLE pipe = INVALID_HANDLE_VALUE;
        const auto closePipe = qScopeGuard([&pipe] {
            if (pipe != INVALID_HANDLE_VALUE)
                ::CloseHandle(pipe);
        });
#endif
        if (kind == QLatin1String("file")) {
            path = writeIni(dir, text);
            QVERIFY(!path.isEmpty());
        } else if (kind == QLatin1String("folder")) {
            // The folder takes the very name a settings file would have.
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("a.ini")));
        } else if (kind == QLatin1String("link to folder")) {
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
            // Not QFile::link: on Windows it makes a shortcut, a file of its own.
            const QString noLink = symbolicLink(dir.filePath(QStringLiteral("sub")), path, true);
            // symbolicLink() returns an empty text when the link was made and the reason when not.
            // Under Wine a failure skips the row; elsewhere it is a failed test.
            if (!noLink.isEmpty() && underWine())
                QSKIP(qPrintable(noLink));
            QVERIFY2(noLink.isEmpty(), qPrintable(noLink));
        } else if (kind == QLatin1String("fifo")) {
#ifdef Q_OS_WIN
            // Windows' FIFO: a named pipe, in the pipes' own namespace.
            path = QStringLiteral("//./pipe/tst_datamodule-%1").arg(::GetCurrentProcessId());
            pipe = ::CreateNamedPipeW(QDir::toNativeSeparators(path).toStdWString().c_str(), PIPE_ACCESS_INBOUND,
                                      PIPE_TYPE_BYTE, PIPE_UNLIMITED_INSTANCES, 512, 512, 0, nullptr);
            QVERIFY(pipe != INVALID_HANDLE_VALUE);
#else
            // A FIFO with no writer: opening it for plain reading would block, which is the case
            // this row is about.
            QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
#endif
        } else {
#ifdef Q_OS_WIN
            path = QStringLiteral("NUL");
#else
            path = QStringLiteral("/dev/null");
#endif
        }
        ConnectionSettings s;
        QString why;
        // In a thread of its own: a load that opened the FIFO would wait there for a writer,
        // and the writer opened below lets it go.
        std::packaged_task<bool()> task([&] { return Settings::load(path, &s, &why); });
        std::future<bool> loaded = task.get_future();
        std::thread loader(std::move(task));
        // Ten seconds is far more than a refusal needs, so running out of it means that the load
        // is stuck.
        const bool finished = loaded.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
        if (!finished) {
#ifdef Q_OS_WIN
            // A client's open of a named pipe does not wait; a read would, until the pipe closes.
            if (pipe != INVALID_HANDLE_VALUE) {
                ::DisconnectNamedPipe(pipe);
                ::CloseHandle(pipe);
                pipe = INVALID_HANDLE_VALUE;
            }
#else
            // With O_NONBLOCK the open fails at once when nobody is reading, instead of blocking
            // the test as well. If the loader is waiting in its open, this lets it through, and
            // closing the writer then gives it the end of the file.
            const int writer = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0)
                ::close(writer);
#endif
        }
        // Joined before any check: a failed check returns, and destroying a std::thread that is
        // still joinable ends the whole program.
        loader.join();
        QVERIFY2(finished, "the settings were opened and waited for a writer");
        // The task has ended by now, so get() returns its result without waiting.
        QVERIFY(!loaded.get());
        QCOMPARE(why, message.arg(path));
    }

    // The XDG rule: a relative XDG_CONFIG_HOME or XDG_DATA_HOME is ignored, and the folder is
    // the default one under the home folder; never one under the working folder.
    void userFilesUnderRelativeXdgFolders_data()
    {
        QTest::addColumn<QString>("variable");
        QTest::addColumn<QString>("value");
        QTest::newRow("XDG_CONFIG_HOME=.") << "XDG_CONFIG_HOME" << ".";
        QTest::newRow("XDG_CONFIG_HOME=conf/dir") << "XDG_CONFIG_HOME" << "conf/dir";
        QTest::newRow("XDG_DATA_HOME=.") << "XDG_DATA_HOME" << ".";
        QTest::newRow("XDG_DATA_HOME=share") << "XDG_DATA_HOME" << "share";
    }
    // Builds a home folder with no settings and a working folder with a tempting settings file,
    // then asks for the paths with a relative value set. The environment and the working folder
    // belong to the whole process, so they are saved first and put back before the checks.
    void userFilesUnderRelativeXdgFolders()
    {
#ifdef Q_OS_WIN
        QSKIP("the XDG base folders are Linux's; Windows' own folders: tst_platform's userFolders");
#endif
        QFETCH(QString, variable);
        QFETCH(QString, value);
        const QByteArray name = variable.toLatin1();
        QTemporaryDir home;
        QTemporaryDir work;
        // The working folder offers what the relative value would name.
        const QString folder = QDir(work.path()).filePath(value);
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/ats-report")));
        QFile planted(folder + QStringLiteral("/ats-report/ats-report.ini"));
        QVERIFY(planted.open(QIODevice::WriteOnly));
        planted.write("[database]\ndriver=QOCI\ndatabase=PLANTED\n");
        planted.close();
        const QByteArray oldHome = qgetenv("HOME");
        const QString oldWork = QDir::currentPath();
        // qgetenv() returns an empty value both for an unset variable and for an empty one, so
        // whether it was set is kept apart to restore it exactly.
        const bool hadConfig = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        const bool hadData = qEnvironmentVariableIsSet("XDG_DATA_HOME");
        const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
        const QByteArray oldData = qgetenv("XDG_DATA_HOME");
        qputenv("HOME", QFile::encodeName(home.path()));
        // Both are cleared first, so that the one variable under test is the single XDG setting in
        // force and the other falls back to its default under HOME.
        qunsetenv("XDG_CONFIG_HOME");
        qunsetenv("XDG_DATA_HOME");
        qputenv(name.constData(), value.toUtf8());
        QVERIFY(QDir::setCurrent(work.path()));

        ConnectionSettings s;
        QString why;
        // An empty path asks for the usual places instead of a named file. These must be looked up
        // under HOME, where there is nothing.
        const bool loaded = Settings::load(QString(), &s, &why);
        const QString config = Settings::userConfigPath();
        const QString data = Settings::userDemoDatabasePath();
        // An absolute value is the folder itself.
        qputenv(name.constData(), QFile::encodeName(folder));
        const QString absolute = name == "XDG_CONFIG_HOME" ? Settings::userConfigPath() : Settings::userDemoDatabasePath();

        // Everything the checks need is already in local variables. Restoring first means that a
        // failed check cannot leave a changed environment to the tests that follow.
        QDir::setCurrent(oldWork);
        qputenv("HOME", oldHome);
        hadConfig ? qputenv("XDG_CONFIG_HOME", oldConfig) : qunsetenv("XDG_CONFIG_HOME");
        hadData ? qputenv("XDG_DATA_HOME", oldData) : qunsetenv("XDG_DATA_HOME");

        QCOMPARE(config, home.path() + QStringLiteral("/.config/ats-report/ats-report.ini"));
        QCOMPARE(data, home.path() + QStringLiteral("/.local/share/ats-report/ats-demo.db"));
        // No settings under the home folder: the demo database, not the planted file.
        QVERIFY2(loaded, qPrintable(why));
        // An empty sourceFile tells that the settings came from no file, so the planted one was
        // not read.
        QCOMPARE(s.sourceFile, QString());
        QCOMPARE(s.driver, QStringLiteral("QSQLITE"));
        // The demo database may be the one in the user's data folder or the one beside the
        // program; which of them depends on where the test runs.
        QVERIFY2(s.database == data || s.database == QCoreApplication::applicationDirPath() + QStringLiteral("/ats-demo.db"),
                 qPrintable(s.database));
        QCOMPARE(absolute, folder + (name == "XDG_CONFIG_HOME" ? QStringLiteral("/ats-report/ats-report.ini")
                                                               : QStringLiteral("/ats-report/ats-demo.db")));
    }

    // Every value is the whole text after "=": nothing splits it at a comma or cuts it at
    // a semicolon. Blanks around it do not count; double quotes around it keep what stands
    // between them as written.
    void settingsValues_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("database"); // relative: to the settings file's folder
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        // The user name expected wherever the file has no user key or an empty one.
        const QString dflt = QStringLiteral("vedun");
        QTest::newRow("comma in password") << QByteArray("[database]\ndriver=QODBC\ndatabase=DSN\npassword=ab,cd\n")
                                           << "QODBC" << "DSN" << dflt << "ab,cd";
        QTest::newRow("semicolon in password") << QByteArray("[database]\ndatabase=\ndriver=QOCI\npassword=ab;cd\n") << "QOCI"
                                               << "" << dflt << "ab;cd";
        QTest::newRow("comma in path") << QByteArray("[database]\ndatabase=/data/de,mo.db\n") << "QSQLITE"
                                       << "/data/de,mo.db" << dflt << "";
        QTest::newRow("semicolon and hash in path")
            << QByteArray("[database]\ndatabase=/data/a;b #1.db\n") << "QSQLITE" << "/data/a;b #1.db" << dflt << "";
        QTest::newRow("= inside") << QByteArray("[database]\ndriver=QOCI\ndatabase=//h:1521/s?a=b\npassword=a=b==\n")
                                  << "QOCI" << "//h:1521/s?a=b" << dflt << "a=b==";
        QTest::newRow("list-looking password")
            << QByteArray("[database]\ndatabase=\ndriver=QOCI\npassword=a, b ,c\n") << "QOCI" << "" << dflt << "a, b ,c";
        // Blanks go from the start of the line, around "=" and at the end, but the one inside "s
        // e" stays.
        QTest::newRow("blanks around are left out")
            << QByteArray("[database]\ndatabase=\n  driver = QOCI \t\n user\t=  ats \npassword =  s e  \n") << "QOCI" << ""
            << "ats" << "s e";
        QTest::newRow("quotes keep blanks")
            << QByteArray("[database]\ndatabase=\ndriver=QOCI\npassword=\"  sp ace  \"\n") << "QOCI" << "" << dflt << "  sp ace  ";
        // After trimming, the value is ""x\"y,z"" and just the outer pair of quotes is taken off,
        // which leaves "x\"y,z" with its inner quotes. The backslash is an ordinary character and
        // escapes nothing.
        QTest::newRow("quotes keep quotes, backslashes and commas")
            << QByteArray("[database]\ndatabase=\ndriver=QOCI\npassword= \"\"x\\\"y,z\"\" \n") << "QOCI" << "" << dflt
            << "\"x\\\"y,z\"";
        QTest::newRow("backslash unquoted") << QByteArray("[database]\ndatabase=\ndriver=QOCI\npassword=a\\nb\\\n") << "QOCI" << ""
                                            << dflt << "a\\nb\\";
        QTest::newRow("unpaired quote") << QByteArray("[database]\ndatabase=\ndriver=QOCI\npassword=\"abc\n") << "QOCI" << ""
                                        << dflt << "\"abc";
        // A lone quote is the first and the last character at once, yet it is no pair. Taking off
        // both ends needs at least two characters.
        QTest::newRow("one quote") << QByteArray("[database]\ndatabase=\ndriver=QOCI\npassword=\"\n") << "QOCI" << "" << dflt
                                   << "\"";
        QTest::newRow("quoted driver and path")
            << QByteArray("[database]\ndriver=\"QSQLITE\"\ndatabase=\" my calls.db\"\n") << "QSQLITE"
            << " my calls.db" << dflt << "";
        QTest::newRow("Cyrillic") << QByteArray("[database]\ndatabase=\ndriver=QOCI\nuser=отчёт\npassword=пароль,тест;ё\n")
                                  << "QOCI" << "" << "отчёт" << "пароль,тест;ё";
        QTest::newRow("Cyrillic path") << QByteArray("[database]\ndatabase=звонки/декабрь, 2001.db\n") << "QSQLITE"
                                       << "звонки/декабрь, 2001.db" << dflt << "";
        // An empty value counts as not given for driver and user, which take their defaults, while
        // database stays empty.
        QTest::newRow("empty values") << QByteArray("[database]\ndriver=\ndatabase=\nuser=\npassword=\n") << "QSQLITE"
                                      << "" << dflt << "";
        QTest::newRow("blank password") << QByteArray("[database]\ndatabase=\ndriver=QOCI\npassword=  \t \n") << "QOCI" << ""
                                        << dflt << "";
        // Unlike the row above, the blank is quoted and so it is a password of one character, and
        // the readable file brings the warning.
        QTest::newRow("quoted blank password")
            << QByteArray("[database]\ndatabase=\ndriver=QOCI\npassword=\" \"\n") << "QOCI" << "" << dflt << " ";
        QTest::newRow("relative path") << QByteArray("[database]\ndatabase=sub/calls.db\n") << "QSQLITE"
                                       << "sub/calls.db" << dflt << "";
        // A line is a comment when its first character after blanks is ";" or "#". Further on in a
        // value the same characters are part of it.
        QTest::newRow("comments")
            << QByteArray("; password=no\n[database]\ndatabase=\n# password=no\n  ; driver=QODBC\ndriver=QOCI\n\t# user=no\n"
                          "password=yes # not a comment\n")
            << "QOCI" << "" << dflt << "yes # not a comment";
        QTest::newRow("other sections with the same keys")
            << QByteArray("password=top\n[other]\ndriver=QODBC\npassword=wrong\n[database]\ndatabase=\ndriver=QOCI\n"
                          "password=right\n[database2]\npassword=wrong2\n[more]\nuser=nobody\n")
            << "QOCI" << "" << dflt << "right";
        // The last value wins key by key: password comes from the second [database], while user=u1
        // from the first stands, because the second does not name it.
        QTest::newRow("section twice, the last value wins")
            << QByteArray("[database]\ndatabase=\ndriver=QOCI\npassword=a\nuser=u1\n[x]\npassword=b\n[database]\npassword=c\n")
            << "QOCI" << "" << "u1" << "c";
        QTest::newRow("lines without = are passed over")
            << QByteArray("[database]\ndatabase=\ndriver=QOCI\nstray words, here\npassword=x\n") << "QOCI" << "" << dflt << "x";
        QTest::newRow("section header with blanks") << QByteArray(" [ database ] \ndatabase=\ndriver=QOCI\npassword=x\n")
                                                    << "QOCI" << "" << dflt << "x";
        // Names are case-sensitive, as they always were here.
        QTest::newRow("names are case-sensitive")
            << QByteArray("[Database]\npassword=a\n[database]\ndatabase=\nPassword=b\nDRIVER=QOCI\n") << "QSQLITE"
            << "" << dflt << "";
        // The three bytes of the mark come before "[". If they were not passed over, the first
        // line would not be seen as a section header and all keys would be lost.
        QTest::newRow("UTF-8 BOM") << QByteArray("\xEF\xBB\xBF[database]\ndatabase=\ndriver=QOCI\npassword=x,y\n") << "QOCI" << ""
                                   << dflt << "x,y";
        // The carriage return has to go before the quotes are looked at; otherwise the value would
        // not end with a quote and would keep both of them.
        QTest::newRow("CRLF lines") << QByteArray("[database]\r\ndatabase=\r\ndriver=QOCI\r\npassword=\"a \"\r\nuser=u\r\n")
                                    << "QOCI" << "" << "u" << "a ";
        QTest::newRow("no newline at the end") << QByteArray("[database]\ndatabase=\ndriver=QOCI\npassword=ab,cd") << "QOCI" << ""
                                               << dflt << "ab,cd";
    }

    // Writes the row's bytes as they are, loads them and compares the four connection fields and
    // the presence of a warning.
    void settingsValues()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, driver);
        QFETCH(QString, database);
        QFETCH(QString, user);
        QFETCH(QString, password);
        // The password comes from the file alone here.
        qunsetenv(Settings::passwordVariable());
        QTemporaryDir dir;
        const QString ini = writeIni(dir, text);
        QVERIFY(!ini.isEmpty());
        // Makes each file readable by others, so that the warning depends on the password alone in
        // the last check.
        QVERIFY(QFile::setPermissions(ini, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                 | QFileDevice::ReadOther));
        ConnectionSettings s;
        QString why;
        QVERIFY2(Settings::load(ini, &s, &why), qPrintable(why));
        QCOMPARE(s.driver, driver);
        // The data rows cannot know the temporary folder, so a relative path is completed here. An
        // empty path stays empty, and for QOCI and QODBC the value is no file path and is taken as
        // written.
        if (driver == QLatin1String("QSQLITE") && !database.isEmpty() && QFileInfo(database).isRelative())
            database = QDir(dir.path()).absoluteFilePath(database);
        QCOMPARE(s.database, database);
        QCOMPARE(s.user, user);
        QCOMPARE(s.password, password);
        // Any password in a file that others may read is worth the warning.
        QCOMPARE(!s.warning.isEmpty(), !password.isEmpty());
    }

    // A section header without its "]" makes the file unusable, wherever it stands; the
    // message names the line but shows nothing of it.
    void settingsFileMalformed_data()
    {
        // The word zqxwv stands in each text as a marker, once as the password and once in the
        // broken header itself, so that its presence in a message can be searched for.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("line");
        QTest::newRow("the section") << QByteArray("[database\npassword=zqxwv\n") << 1;
        QTest::newRow("another section") << QByteArray("[database]\ndriver=QOCI\n\n[x zqxwv\npassword=a\n") << 4;
    }

    void settingsFileMalformed()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, line);
        QTemporaryDir dir;
        const QString ini = writeIni(dir, text);
        QVERIFY(!ini.isEmpty());
        ConnectionSettings s;
        QString why;
        QVERIFY(!Settings::load(ini, &s, &why));
        QVERIFY2(why.contains(QStringLiteral("повреждён")) && why.contains(ini), qPrintable(why));
        // The number must be the last thing in the message, so a longer number such as 14 cannot
        // pass for 4.
        QVERIFY2(why.endsWith(QStringLiteral("строка %1").arg(line)), qPrintable(why));
        QVERIFY(!why.contains(QLatin1String("zqxwv")));
    }

    // [trunks] gives installed channels by trunk number; a line of another form is left
    // out and named in the warning by its number, and [database] reads as before.
    void settingsTrunks_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("channels"); // "trunk=n" in trunk order
        QTest::addColumn<QString>("badLines"); // as the warning lists them
        const QByteArray db("[database]\ndriver=QOCI\ndatabase=\npassword=p\n");
        QTest::newRow("none") << db << "" << "";
        // Blanks around "=" are allowed. The result is in order of the number and not of the text:
        // 7 comes before 101, though as text "101" would be first.
        QTest::newRow("two trunks") << db + "[trunks]\n101=30\n7 = 60\n" << "7=60 101=30" << "";
        QTest::newRow("before the database section")
            << QByteArray("[trunks]\n5=2\n") + db << "5=2" << "";
        // Two [trunks] sections count as one, and 5=9 under [x] in between does not take part.
        QTest::newRow("given twice, the last wins") << db + "[trunks]\n5=2\n[x]\n5=9\n[trunks]\n5=3\n" << "5=3" << "";
        QTest::newRow("quoted value") << db + "[trunks]\n5=\"4\"\n" << "5=4" << "";
        QTest::newRow("comments and blank lines") << db + "[trunks]\n; 1=1\n\n# 2=2\n3=3\n" << "3=3" << "";
        QTest::newRow("bad lines")
            << db + "[trunks]\n101=30\nabc=5\n102=\n103=x\n104=0\n105=-1\nstray\n-5=3\n106=99999999999\n107=2\n"
            << "101=30 107=2" << "7, 8, 9, 10, 11, 12, 13, 14";
        QTest::newRow("a password line in the wrong section") << QByteArray("[trunks]\npassword=zqxwv\n") + db << ""
                                                              << "2";
        // A section whose name differs by case or by a digit is simply another section: no
        // channels and no warning.
        QTest::newRow("other section names") << db + "[Trunks]\n1=1\n[trunks2]\n2=2\n" << "" << "";
    }

    // Checks the channels and the warning about them, and with each row that the bad lines did not
    // disturb the driver and password of [database].
    void settingsTrunks()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, channels);
        QFETCH(QString, badLines);
        qunsetenv(Settings::passwordVariable());
        QTemporaryDir dir;
        const QString ini = writeIni(dir, text);
        QVERIFY(!ini.isEmpty());
        ConnectionSettings s;
        QString why;
        QVERIFY2(Settings::load(ini, &s, &why), qPrintable(why));
        QCOMPARE(s.driver, QStringLiteral("QOCI"));
        QCOMPARE(s.password, QStringLiteral("p"));
        // Walking trunkChannels gives the keys in rising order, so the joined text can be compared
        // as a whole.
        QStringList got;
        for (auto it = s.trunkChannels.cbegin(); it != s.trunkChannels.cend(); ++it)
            got << QStringLiteral("%1=%2").arg(it.key()).arg(it.value());
        QCOMPARE(got.join(QLatin1Char(' ')), channels);
        if (badLines.isEmpty()) {
            QVERIFY2(s.trunksWarning.isEmpty(), qPrintable(s.trunksWarning));
        } else {
            QVERIFY2(s.trunksWarning.contains(QStringLiteral("[trunks]")) && s.trunksWarning.contains(ini),
                     qPrintable(s.trunksWarning));
            // Compared up to the full stop, so a missing or extra line number fails the row.
            QVERIFY2(s.trunksWarning.endsWith(QStringLiteral("пропущены строки: %1.").arg(badLines)),
                     qPrintable(s.trunksWarning));
            QVERIFY(!s.trunksWarning.contains(QLatin1String("zqxwv")));
        }
        // The connection's own warning stays about the connection.
        QVERIFY(!s.warning.contains(QStringLiteral("[trunks]")));
    }

    // Qt-based tools write the file with QSettings: what it quotes reads back whole.
    void settingsWrittenByQSettings_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("comma") << "ab,cd";
        QTest::newRow("semicolon") << "ab;cd";
        QTest::newRow("equals") << "a=b";
        QTest::newRow("blanks around") << "  a b  ";
        QTest::newRow("Cyrillic with comma") << "пароль, ещё";
    }

    // Writes one value under three keys with Qt's own INI writer and reads it with
    // Settings::load(), so that the quotes QSettings puts around such values are taken off again.
    void settingsWrittenByQSettings()
    {
        QFETCH(QString, value);
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("a.ini"));
        {
            // The inner block ends the QSettings object before the load. sync() writes the file at
            // once, so that status() can tell whether the writing worked.
            QSettings w(ini, QSettings::IniFormat);
            w.beginGroup(QStringLiteral("database"));
            w.setValue(QStringLiteral("driver"), QStringLiteral("QOCI"));
            // With QOCI as the driver, database is no file path, so it is not completed with the
            // folder and must come back exactly as written.
            w.setValue(QStringLiteral("database"), value);
            w.setValue(QStringLiteral("user"), value);
            w.setValue(QStringLiteral("password"), value);
            w.endGroup();
            w.sync();
            QCOMPARE(w.status(), QSettings::NoError);
        }
        ConnectionSettings s;
        QString why;
        QVERIFY2(Settings::load(ini, &s, &why), qPrintable(why));
        QCOMPARE(s.driver, QStringLiteral("QOCI"));
        QCOMPARE(s.database, value);
        QCOMPARE(s.user, value);
        QCOMPARE(s.password, value);
    }
};

QTEST_GUILESS_MAIN(tst_DataModule)
#include "tst_datamodule.moc"
