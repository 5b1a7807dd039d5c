// The report through a real ODBC driver manager: unixODBC with the SQLite ODBC driver,
// which loads the program's SQL functions as an extension. The same file read through
// the embedded connection must give the same rows, and no value may be bound as a
// 64-bit integer, which Oracle's ODBC driver refuses.
#include "../common/FixtureDb.h"
#include "../common/UnixOdbc.h"

#include "data/Connector.h"
#include "data/SqliteFunctions.h"
#include "report/DayCounter.h"
#include "report/DayNumber.h"
#include "data/ResultQuery.h"
#include "report/StatementBuilder.h"
#include "report/Totals.h"

#include <QSqlDriver>
#include <QTest>

#include <sqlite3.h>

namespace {

const char *const kEmbedded = "tst_odbcroute-embedded";

ReportChoices december(int kind, bool callCount)
{
    ReportChoices c;
    c.kind = ReportChoices::Kind(kind);
    c.callCount = callCount;
    c.endOfDay = true;
    c.firstDay = DayNumber::fromDate(QDate(2001, 12, 1));
    c.lastDay = DayNumber::fromDate(QDate(2001, 12, 10));
    c.companyKey = qlonglong(1);
    c.dayCount = DayCounter::compute(c.firstDay, c.lastDay, c.excluded).text;
    c.timeOfDay = QTime(12, 0);
    return c;
}

struct Rows
{
    QStringList columns;
    QVector<QVector<QVariant>> values;
    std::optional<Totals::Labels> totals;
};

Rows run(const QString &connection, const ReportChoices &c, QString *error)
{
    const Statement s = StatementBuilder::build(c);
    ResultQuery q;
    q.setConnectionName(connection);
    q.setSql(s.text());
    q.setBinds(s.binds);
    DbError e;
    Rows r;
    if (!q.open(&e)) {
        *error = e.text();
        return r;
    }
    for (const QString &name : q.columnNames())
        r.columns << name.toUpper();
    for (int i = 0; i < q.rowCount(); ++i) {
        QVector<QVariant> row;
        for (int k = 0; k < q.columnCount(); ++k)
            row << q.value(i, k);
        r.values << row;
    }
    r.totals = Totals::compute(q, c.callCount);
    return r;
}

} // namespace

class tst_OdbcRoute : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void sameRowsAsEmbedded_data();
    void sameRowsAsEmbedded();
    void noSixtyFourBitBinds();

private:
    FixtureDb m_db;
    UnixOdbc m_odbc;
};

void tst_OdbcRoute::initTestCase()
{
    // Calls of company 1 in the first ten days of December 2001 and one of company 2;
    // a null incoming and a null outgoing duration; a calling number past 32 bits.
    // The SQLite ODBC driver types a computed column by its first row's value, so the
    // first day and hour have fractional minutes under every filter below (Oracle's
    // driver says NUMBER for all rows).
    m_db.addStandardLists();
    const QString freephone = QStringLiteral("0800");
    m_db.addCall(QStringLiteral("2001-12-01 08:00:00"), 31, 47, 1, 10, 100, 74951234567LL, freephone);
    m_db.addCall(QStringLiteral("2001-12-03 09:15:00"), 120, 30, 1, 10, 100, 5551234);
    m_db.addCall(QStringLiteral("2001-12-03 09:45:10"), 61, 0, 1, 20, 200, 5551234);
    m_db.addCall(QStringLiteral("2001-12-04 18:00:00"), 3600, 59, 1, 10, 101, 74951234567LL, freephone);
    m_db.addCall(QStringLiteral("2001-12-05 00:00:00"), 1, 1, 2);
    m_db.addCall(QStringLiteral("2001-12-07 23:59:59"), 7200, 7200, 1, 20, 200, 5551234);
    const QVariant null;
    m_db.addCall(QStringLiteral("2001-12-06 10:00:00"), null, 45, 1, 10, 100, 5551234);
    m_db.addCall(QStringLiteral("2001-12-06 11:00:00"), 30, null, 1, 10, 100, 5551234);

    const QString missing = m_odbc.setUp(m_db.path());
    QVERIFY2(missing.isEmpty(), qPrintable(missing));

    // Through the program's own connector, as a settings file with driver=QODBC would.
    ConnectionSettings s;
    s.driver = QStringLiteral("QODBC");
    s.database = QLatin1String(UnixOdbc::dsn);
    s.user = QStringLiteral("vedun");
    s.password = QStringLiteral("pa;ss}word");
    SqlConnector connector;
    QCOMPARE(connector.missingDriver(s), QString());
    DbError error;
    QCOMPARE(connector.connect(s, &error), Connector::Connected);

    QSqlDatabase embedded = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QLatin1String(kEmbedded));
    embedded.setDatabaseName(m_db.path());
    QVERIFY(embedded.open());
    const QVariant handle = embedded.driver()->handle();
    QVERIFY(SqliteFunctions::registerAll(*static_cast<sqlite3 *const *>(handle.constData())));
}

void tst_OdbcRoute::cleanupTestCase()
{
    QSqlDatabase::database(QLatin1String(kEmbedded), false).close();
    QSqlDatabase::removeDatabase(QLatin1String(kEmbedded));
    QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false).close();
    QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
}

void tst_OdbcRoute::sameRowsAsEmbedded_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("callCount");
    QTest::addColumn<QString>("trunk");
    QTest::addColumn<QString>("calling");
    QTest::addColumn<QString>("called");
    QTest::addColumn<QVariant>("company");
    QTest::addColumn<int>("rows"); // how many the embedded path gives
    for (const auto &[name, kind] : {std::pair{"hours", int(ReportChoices::HourOfDay)},
                                     std::pair{"days", int(ReportChoices::DayByDay)}}) {
        for (const bool calls : {false, true}) {
            const QByteArray shape = QByteArray(name) + (calls ? " calls" : " durations");
            const bool hours = kind == ReportChoices::HourOfDay;
            const QVariant one = qlonglong(1);
            QTest::newRow(shape) << kind << calls << QString() << QString() << QString() << one << (hours ? 6 : 10);
            QTest::newRow(shape + ", no company") << kind << calls << QString() << QString() << QString()
                                                  << QVariant() << (hours ? 0 : 10);
            QTest::newRow(shape + ", trunk") << kind << calls << QStringLiteral("10") << QString() << QString()
                                             << one << (hours ? 5 : 10);
            QTest::newRow(shape + ", calling past 32 bits")
                << kind << calls << QString() << QStringLiteral("74951234567") << QString() << one << (hours ? 2 : 10);
            QTest::newRow(shape + ", called") << kind << calls << QString() << QString() << QStringLiteral("0800")
                                              << one << (hours ? 2 : 10);
        }
    }
}

void tst_OdbcRoute::sameRowsAsEmbedded()
{
    QFETCH(int, kind);
    QFETCH(bool, callCount);
    QFETCH(QString, trunk);
    QFETCH(QString, calling);
    QFETCH(QString, called);
    QFETCH(QVariant, company);
    QFETCH(int, rows);
    ReportChoices c = december(kind, callCount);
    c.companyKey = company;
    c.trunk = trunk;
    c.calling = calling;
    c.called = called;

    QString error;
    const Rows embedded = run(QLatin1String(kEmbedded), c, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(embedded.values.size(), rows);
    const Rows odbc = run(QLatin1String(QSqlDatabase::defaultConnection), c, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));

    QCOMPARE(odbc.columns, embedded.columns);
    QCOMPARE(odbc.values.size(), embedded.values.size());
    for (int i = 0; i < embedded.values.size(); ++i) {
        for (int k = 0; k < embedded.columns.size(); ++k) {
            const QVariant e = embedded.values.at(i).at(k);
            const QVariant o = odbc.values.at(i).at(k);
            QVERIFY2(o == e && o.isNull() == e.isNull(),
                     qPrintable(QStringLiteral("row %1, %2: ODBC %3 (%4), embedded %5 (%6)")
                                    .arg(i).arg(embedded.columns.at(k), o.toString(), QLatin1String(o.typeName()),
                                         e.toString(), QLatin1String(e.typeName()))));
        }
    }
    QCOMPARE(odbc.totals.has_value(), rows > 0);
    QCOMPARE(embedded.totals.has_value(), rows > 0);
    if (rows == 0)
        return;
    QCOMPARE(odbc.totals->totalIn, embedded.totals->totalIn);
    QCOMPARE(odbc.totals->totalOut, embedded.totals->totalOut);
}

void tst_OdbcRoute::noSixtyFourBitBinds()
{
    // Every report above bound the company key and its filters through the driver manager.
    const QStringList types = m_odbc.boundCTypes();
    QVERIFY2(types.size() >= 16, qPrintable(types.join(QLatin1Char(' '))));
    // unixODBC writes the C type's number: SQL_C_SBIGINT -25, SQL_C_UBIGINT -27, and
    // SQL_C_BINARY -2, which an untyped null would go as.
    for (const QString &refused : {QStringLiteral("-25"), QStringLiteral("-27"), QStringLiteral("-2")})
        QVERIFY2(!types.contains(refused), qPrintable(types.join(QLatin1Char(' '))));
    QVERIFY2(types.contains(QStringLiteral("-16")), qPrintable(types.join(QLatin1Char(' ')))); // SQL_C_SLONG
}

QTEST_GUILESS_MAIN(tst_OdbcRoute)
#include "tst_odbcroute.moc"
