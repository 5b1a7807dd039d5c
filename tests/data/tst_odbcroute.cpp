// SPDX-License-Identifier: GPL-3.0-or-later
// The report through a real ODBC driver manager: unixODBC with the SQLite ODBC driver,
// which loads the program's SQL functions as an extension. The same file read through
// the embedded connection must give the same rows, and no value may be bound as a
// 64-bit integer, which Oracle's ODBC driver refuses. No value of the settings may add an
// attribute to the connection string, and no output may go over the data source's file.
#include "../common/FixtureDb.h"
#include "../common/TestSupport.h"
#include "../common/UnixOdbc.h"

#include "data/Connector.h"
#include "data/SqliteFunctions.h"
#include "report/DayCounter.h"
#include "report/DayNumber.h"
#include "data/ResultQuery.h"
#include "report/StatementBuilder.h"
#include "report/Totals.h"

#include <QCryptographicHash>
#include <QSqlDriver>
#include <QTest>

#include <sqlite3.h>

#include <dlfcn.h>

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

// Settings for the data source, each value in double quotes so that blanks at its ends stay.
QString writeSettings(const QString &dir, const QString &dsn, const QString &user, const QString &password)
{
    const QString ini = dir + QStringLiteral("/ats.ini");
    QFile f(ini);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    QString text = QStringLiteral("[database]\ndriver=QODBC\ndatabase=\"%1\"\nuser=\"%2\"\n").arg(dsn, user);
    if (!password.isEmpty())
        text += QStringLiteral("password=\"%1\"\n").arg(password);
    f.write(text.toUtf8());
    f.close();
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return ini;
}

QByteArray digest(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("(unreadable)");
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex();
}

const QStringList kPeriod = {QStringLiteral("--from"), QStringLiteral("01.12.2001"), QStringLiteral("--to"),
                             QStringLiteral("10.12.2001")};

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
    void valuesStayInTheirAttributes_data();
    void valuesStayInTheirAttributes();
    void outputsSpareTheDataSourceFile_data();
    void outputsSpareTheDataSourceFile();

private:
    FixtureDb m_db;
    UnixOdbc m_odbc;
    QTemporaryDir m_work;
    QString m_marker;   // made by the marker library when anything loads it
    QString m_csvFile;  // the file behind the data sources ats-csv and ats-csv-direct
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

    // The marker library makes its file when loaded: seen once here, so that its absence
    // below means it was not loaded.
    m_marker = m_work.filePath(QStringLiteral("loaded"));
    const QString control = m_work.filePath(QStringLiteral("loaded-here"));
    qputenv("ATS_TEST_MARKER", QFile::encodeName(control));
    QVERIFY2(dlopen(ATS_MARKER_LIBRARY, RTLD_NOW), dlerror());
    QVERIFY(QFile::exists(control));
    qputenv("ATS_TEST_MARKER", QFile::encodeName(m_marker));

    // The commands below run in m_work, where it is ./m.so: short enough for a data
    // source's name, which the driver manager takes up to 32 characters long.
    QVERIFY(QFile::copy(QStringLiteral(ATS_MARKER_LIBRARY), m_work.filePath(QStringLiteral("m.so"))));

    const QString extension = QStringLiteral(ATS_SQLITE_EXTENSION);
    const QString source = QStringLiteral("Database=%1\nLoadExt=%2\nNoCreat=1\n").arg(m_db.path(), extension);
    // A data source whose name carries an attribute: the driver manager finds it, and the
    // driver reads its name to the first ";".
    QVERIFY(m_odbc.addDataSource(QStringLiteral("ats};LoadExt=./m.so;"), QStringLiteral("Driver=ATS SQLite3\n") + source));
    // The SQLite ODBC driver under the name of Oracle's, which reads values in braces.
    QVERIFY(QDir(m_work.path()).mkdir(QStringLiteral("oracle")));
    const QString oracle = m_work.filePath(QStringLiteral("oracle/libsqora.so.21.1"));
    QVERIFY(QFile::copy(UnixOdbc::driverLibrary(), oracle));
    QVERIFY(m_odbc.addDriver(QStringLiteral("ATS Oracle stand-in"), oracle));
    QVERIFY(m_odbc.addDataSource(QStringLiteral("ats-oracle"), QStringLiteral("Driver=ATS Oracle stand-in\n") + source));
    // A copy for the outputs to aim at, by the driver's name and by its library's path.
    m_csvFile = m_work.filePath(QStringLiteral("calls.db"));
    const QString csvSource = QStringLiteral("Database=%1\nLoadExt=%2\nNoCreat=1\n").arg(m_csvFile, extension);
    QVERIFY(m_odbc.addDataSource(QStringLiteral("ats-csv"), QStringLiteral("Driver=ATS SQLite3\n") + csvSource));
    QVERIFY(m_odbc.addDataSource(QStringLiteral("ats-csv-direct"),
                                 QStringLiteral("Driver=%1\n").arg(UnixOdbc::driverLibrary()) + csvSource));

    // Through the program's own connector, as a settings file with driver=QODBC would.
    // The SQLite ODBC driver reads no braces: "=" and blanks within are what it takes.
    ConnectionSettings s;
    s.driver = QStringLiteral("QODBC");
    s.database = QLatin1String(UnixOdbc::dsn);
    s.user = QStringLiteral("vedun");
    s.password = QStringLiteral("pa=ss word");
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

// The user, password and data source name go into the connection string; the SQLite ODBC
// driver reads each value to the next ";" and braces mean nothing to it, so a value that
// would end its attribute there is refused before anything connects, wherever it came from.
// Oracle's driver reads braces: there such values go whole.
void tst_OdbcRoute::valuesStayInTheirAttributes_data()
{
    QTest::addColumn<QString>("dsn");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("environmentPassword");
    QTest::addColumn<QString>("refused"); // the setting the message names; empty: connects
    const QString fixture = QLatin1String(UnixOdbc::dsn);
    const QString vedun = QStringLiteral("vedun");
    const QString evil = QStringLiteral("x};LoadExt=./m.so;");
    const QString password = QStringLiteral("Пароль (password)");
    QTest::newRow("password from ATS_REPORT_PASSWORD") << fixture << vedun << QString() << evil << password;
    QTest::newRow("password from the settings") << fixture << vedun << evil << QString() << password;
    QTest::newRow("user from the settings") << fixture << QStringLiteral("vedun};LoadExt=./m.so;")
                                            << QStringLiteral("pw") << QString()
                                            << QStringLiteral("Имя пользователя (user)");
    QTest::newRow("data source name from the settings")
        << QStringLiteral("ats};LoadExt=./m.so;") << vedun << QStringLiteral("pw") << QString()
        << QStringLiteral("Имя источника данных (database)");
    QTest::newRow("password with a blank at its start") << fixture << vedun << QStringLiteral(" pw") << QString()
                                                        << password;
    QTest::newRow("password with \"=\" and blanks within")
        << fixture << vedun << QStringLiteral("a=b c d") << QString() << QString();
    QTest::newRow("Oracle's driver, password with \";\", braces, \"=\" and blanks")
        << QStringLiteral("ats-oracle") << vedun << QStringLiteral(" p;w}=d{ ") << QString() << QString();
    QTest::newRow("Oracle's driver, same from ATS_REPORT_PASSWORD")
        << QStringLiteral("ats-oracle") << vedun << QString() << QStringLiteral(" p;w}=d{ ") << QString();
}

void tst_OdbcRoute::valuesStayInTheirAttributes()
{
    QFETCH(QString, dsn);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, environmentPassword);
    QFETCH(QString, refused);
    QFile::remove(m_marker);
    QTemporaryDir dir;
    const QString ini = writeSettings(dir.path(), dsn, user, password);
    QVERIFY(!ini.isEmpty());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!environmentPassword.isEmpty())
        env.insert(QLatin1String(Settings::passwordVariable()), environmentPassword);
    const RawRun r = runRaw(QStringList{QStringLiteral("report"), QStringLiteral("--config"), ini,
                                        QStringLiteral("--sql")},
                            Stdout(), m_work.path(), env);
    QVERIFY2(!QFile::exists(m_marker), qPrintable(r.err));
    if (refused.isEmpty()) {
        QVERIFY2(r.status == 0, qPrintable(r.err));
        QVERIFY2(r.out.contains("FROM v_ats_2"), r.out.constData());
        return;
    }
    QVERIFY2(r.status == 1, qPrintable(r.err));
    QVERIFY2(r.err.contains(refused) && r.err.contains(QStringLiteral("Подключение не выполнено")), qPrintable(r.err));
    QVERIFY(r.out.isEmpty());
    for (const QString &secret : {password, environmentPassword}) {
        if (!secret.isEmpty())
            QVERIFY2(!r.err.contains(secret.trimmed()), qPrintable(r.err));
    }
}

// The file behind a data source of the SQLite ODBC driver is kept from outputs as the
// embedded file is, with its companions, whatever name the output gives it.
void tst_OdbcRoute::outputsSpareTheDataSourceFile_data()
{
    QTest::addColumn<QString>("dsn");
    QTest::addColumn<QString>("target");
    const QString folder = QFileInfo(m_csvFile).absolutePath();
    const QString link = m_work.filePath(QStringLiteral("link-to-calls.db"));
    if (!QFileInfo(link).isSymLink())
        QFile::link(m_csvFile, link);
    for (const QString &dsn : {QStringLiteral("ats-csv"), QStringLiteral("ats-csv-direct")}) {
        const QByteArray d = dsn.toUtf8() + ", ";
        QTest::newRow(d + "the file") << dsn << m_csvFile;
        QTest::newRow(d + "its -wal") << dsn << m_csvFile + QStringLiteral("-wal");
        QTest::newRow(d + "its -journal") << dsn << m_csvFile + QStringLiteral("-journal");
        QTest::newRow(d + "a symbolic link to it") << dsn << link;
        QTest::newRow(d + "another spelling") << dsn << folder + QStringLiteral("/./calls.db");
    }
}

void tst_OdbcRoute::outputsSpareTheDataSourceFile()
{
    QFETCH(QString, dsn);
    QFETCH(QString, target);
    QTemporaryDir dir;
    const QString ini = writeSettings(dir.path(), dsn, QStringLiteral("vedun"), QString());
    QVERIFY(!ini.isEmpty());
    // A fresh copy each time, so that what one case did cannot decide the next.
    const QStringList companions = {m_csvFile + QStringLiteral("-wal"), m_csvFile + QStringLiteral("-journal")};
    for (const QString &file : companions + QStringList{m_csvFile})
        QFile::remove(file);
    QVERIFY(QFile::copy(m_db.path(), m_csvFile));
    const QByteArray before = digest(m_csvFile);
    const Run r = runCommand(QStringList{QStringLiteral("report"), QStringLiteral("--config"), ini} + kPeriod
                             + QStringList{QStringLiteral("--csv"), target});
    QVERIFY2(r.status == 2, qPrintable(r.err));
    QVERIFY2(r.err.contains(QLatin1String("a file of the database")), qPrintable(r.err));
    QCOMPARE(digest(m_csvFile), before);
    QVERIFY(QFileInfo(m_work.filePath(QStringLiteral("link-to-calls.db"))).isSymLink());
    for (const QString &companion : companions)
        QVERIFY2(!QFile::exists(companion), qPrintable(companion));
}

QTEST_GUILESS_MAIN(tst_OdbcRoute)
#include "tst_odbcroute.moc"
