// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/Connector.h"
#include "data/CallDatabase.h"

#include "../common/FixtureDb.h"
#include "../common/TestSupport.h"

#include <QtTest>

// Once the connection is made, the password's characters are gone from the memory that
// held them, in every copy that shared them, and the call database keeps none.
class tst_PasswordMemory : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false).close();
        QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
    }

    void wipedOnceConnected_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("connects");
        QTest::newRow("embedded file, which needs none") << "QSQLITE" << "right horse battery" << true;
        QTest::newRow("server, right password") << "QOCI" << "right horse battery" << true;
        QTest::newRow("server, wrong password") << "QOCI" << "wrong horse" << false;
    }

    void wipedOnceConnected()
    {
        QFETCH(QString, driver);
        QFETCH(QString, password);
        QFETCH(bool, connects);
        FixtureDb fx;
        fx.addStandardLists();
        ConnectionSettings s;
        s.driver = driver;
        s.database = driver == QLatin1String("QSQLITE") ? fx.path() : QStringLiteral("ATS");
        s.password = QString::fromUtf8(password.toUtf8()); // on the heap, as read from a file
        const QString shared = s.password;                 // another copy of the same characters
        ScriptedServer server(fx.path());
        server.goodPassword = QStringLiteral("right horse battery");
        SqlConnector real;
        CallDatabase db;
        QString fatal;
        const bool loaded = db.load(s, driver == QLatin1String("QSQLITE") ? static_cast<Connector *>(&real) : &server,
                                     nullptr, nullptr, &fatal);
        QCOMPARE(loaded, connects);
        QCOMPARE(db.isConnected(), connects);
        QVERIFY(db.settings().password.isEmpty());
        QCOMPARE(shared.size(), password.size());
        QCOMPARE(shared, QString(password.size(), QChar(0)));
        QVERIFY(!fatal.contains(password));
    }
};

QTEST_GUILESS_MAIN(tst_PasswordMemory)
#include "tst_passwordmemory.moc"
