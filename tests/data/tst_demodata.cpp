// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/SqliteFunctions.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

// Runs the demo database generator as a separate process and checks the SQLite file that it
// writes. initTestCase() generates one small database in a temporary folder and opens it read-only
// as m_db; the schema, content, query plan and report tests then query that shared connection,
// mostly through scalar(). Tests of the generator's own behaviour run it again with other
// arguments and compare files by checksum(). Qt Test calls initTestCase() first and
// cleanupTestCase() last, and runs each _data() function before the test of the same name, once
// per row.
class tst_DemoData : public QObject
{
    Q_OBJECT

private:
#ifdef Q_OS_WIN
    // ATS_BINARY_DIR has to be a string literal supplied by the build, because the path is formed
    // by joining adjacent literals at compile time.
    static QString tool() { return QStringLiteral(ATS_BINARY_DIR "/data/demo/ats-demo-db.exe"); }
#else
    static QString tool() { return QStringLiteral(ATS_BINARY_DIR "/data/demo/ats-demo-db"); }
#endif
    static const QStringList &smallRun();
    int generate(const QStringList &arguments, QString *output = nullptr);
    QSqlDatabase open(const QString &file, const QString &name);
    QVariant scalar(const QString &sql);
    QByteArray checksum(const QString &file);

    // Holds the files that the tests generate under it, and is deleted with its contents when the
    // test object is destroyed.
    QTemporaryDir m_dir;
    QString m_file;
    // Stays open from initTestCase() to cleanupTestCase(). It is read-only, so one test cannot
    // change the rows another one counts.
    QSqlDatabase m_db;

private slots:
    void initTestCase();
    void cleanupTestCase();

    void objectsHaveTheirColumns_data();
    void objectsHaveTheirColumns();
    void holdingOneExists();
    void calendarCoversEveryDay();
    void callsCoverTheirPeriods();
    void callsAreConsistent_data();
    void callsAreConsistent();
    void callsHaveTheShapeOfAnExchange();
    void plannerHasStatistics();
    void reportsReadOnlyTheirRows_data();
    void reportsReadOnlyTheirRows();
    void initialStatementRunsReadOnly();
    void sameSeedSameContent();
    void existingFileIsKept();
    void badOptionsMakeNoFile_data();
    void badOptionsMakeNoFile();
};

// The seed's value sits at index 1, and the tests that need a different database overwrite that
// element in their own copy. Keep it there when adding options.
const QStringList &tst_DemoData::smallRun()
{
    static const QStringList args = {QStringLiteral("--seed"), QStringLiteral("7"),
                                     QStringLiteral("--calls-per-day"), QStringLiteral("200"),
                                     QStringLiteral("--days"), QStringLiteral("10"),
                                     QStringLiteral("--today"), QStringLiteral("15.03.2024")};
    return args;
}

// Returns the tool's exit code, or -1 if it did not start, ran longer than two minutes or crashed.
// A test that expects exactly 1 therefore cannot mistake a crash for an orderly refusal. When the
// wait fails, output is left untouched; otherwise it receives standard error followed by standard
// output.
int tst_DemoData::generate(const QStringList &arguments, QString *output)
{
    QProcess process;
    process.start(tool(), arguments);
    if (!process.waitForFinished(120000))
        return -1;
    if (output)
        *output = QString::fromLocal8Bit(process.readAllStandardError()
                                         + process.readAllStandardOutput());
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// The result of opening is not reported here, so the caller has to look at isOpen() or at its
// first query. Read-only mode also keeps SQLite from creating an empty database when the file is
// missing. Each connection open at the same time needs its own name, since Qt replaces an existing
// connection that has the same one.
QSqlDatabase tst_DemoData::open(const QString &file, const QString &name)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(file);
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    db.open();
    return db;
}

// Gives the first column of the first row. A failed statement or an empty result gives an invalid
// QVariant and a warning; toInt() turns that into 0, so a test that expects 0 must check isValid()
// as well.
QVariant tst_DemoData::scalar(const QString &sql)
{
    QSqlQuery q(m_db);
    if (!q.exec(sql) || !q.next()) {
        qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        return QVariant();
    }
    return q.value(0);
}

// Every row of the four objects, in key order.
QByteArray tst_DemoData::checksum(const QString &file)
{
    // Hashes row contents rather than file bytes, so the physical layout of the file does not
    // matter. An empty result means that a query failed: a SHA-256 result is 32 bytes long even
    // when no row was read.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    {
        // The inner block destroys the queries and this handle before removeDatabase() is called;
        // Qt warns about a connection that is still in use when it is removed.
        QSqlDatabase db = open(file, QStringLiteral("checksum"));
        const char *const queries[] = {
            "SELECT * FROM vedun_holding ORDER BY ID",
            "SELECT * FROM ATS_DB ORDER BY TRUNK_NUMBER, trunk_route_number",
            "SELECT * FROM v_days ORDER BY day",
            "SELECT * FROM v_ats_2 ORDER BY id_company, start_time, call_id",
        };
        for (const char *sql : queries) {
            QSqlQuery q(db);
            if (!q.exec(QLatin1String(sql)))
                return QByteArray();
            while (q.next()) {
                // The separator after each value and the newline after each row keep boundaries in
                // the hash: "ab", "c" becomes "ab|c|" while "a", "bc" becomes "a|bc|".
                for (int i = 0; i < q.record().count(); ++i)
                    hash.addData(q.value(i).toString().toUtf8() + '|');
                hash.addData("\n");
            }
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("checksum"));
    return hash.result();
}

void tst_DemoData::initTestCase()
{
    QVERIFY2(QFileInfo::exists(tool()), qPrintable(tool()));
    QVERIFY(m_dir.isValid());
    m_file = m_dir.filePath(QStringLiteral("demo.db"));
    QString output;
    // Everything after this step depends on the file, so a non-zero exit code stops the test here,
    // before a connection is opened.
    QCOMPARE(generate(QStringList{QStringLiteral("--output"), m_file} + smallRun(), &output), 0);
    // Nothing but the database is left in the folder.
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("demo.db")});
    m_db = open(m_file, QStringLiteral("demo"));
    QVERIFY2(m_db.isOpen(), qPrintable(m_db.lastError().text()));
}

void tst_DemoData::cleanupTestCase()
{
    // The order matters: close the connection, drop the member's reference to it, then remove it
    // by name. Closing first also lets Windows delete the file together with m_dir.
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("demo"));
}

void tst_DemoData::objectsHaveTheirColumns_data()
{
    QTest::addColumn<QString>("object");
    // The type is the rest of the string after the first blank. Names are compared without regard
    // to case, types exactly.
    QTest::addColumn<QStringList>("columns"); // "name type"

    QTest::newRow("v_ats_2") << QStringLiteral("v_ats_2")
                             << QStringList{"cdate TEXT",          "hon INTEGER",
                                            "dayofweek INTEGER",   "start_time TEXT",
                                            "inp REAL",            "outp REAL",
                                            "InpCalls INTEGER",    "OutpCalls INTEGER",
                                            "id_company INTEGER",  "trunk_number INTEGER",
                                            "trunk_route_number INTEGER",
                                            "calling_number INTEGER", "called_number TEXT"};
    QTest::newRow("v_days") << QStringLiteral("v_days")
                            << QStringList{"day TEXT", "dayofweek INTEGER"};
    QTest::newRow("ATS_DB") << QStringLiteral("ATS_DB")
                            << QStringList{"TRUNK_NUMBER INTEGER", "trunk_route_number INTEGER"};
    QTest::newRow("vedun_holding") << QStringLiteral("vedun_holding")
                                   << QStringList{"ID INTEGER", "NAME TEXT"};
}

void tst_DemoData::objectsHaveTheirColumns()
{
    QFETCH(QString, object);
    QFETCH(QStringList, columns);

    QSqlQuery q(m_db);
    // An unknown object gives no rows rather than an error, so it shows up below as a missing
    // first column with an empty list. Columns beyond the expected ones are accepted.
    QVERIFY(q.exec(QStringLiteral("SELECT name, type FROM pragma_table_info('%1')").arg(object)));
    QStringList found;
    while (q.next())
        found << q.value(0).toString().toLower() + QLatin1Char(' ') + q.value(1).toString();
    for (const QString &column : columns)
        QVERIFY2(found.contains(column.section(QLatin1Char(' '), 0, 0).toLower()
                                + QLatin1Char(' ') + column.section(QLatin1Char(' '), 1)),
                 qPrintable(column + QLatin1String(" in ") + found.join(QLatin1String(", "))));
}

void tst_DemoData::holdingOneExists()
{
    const QString name = scalar(QStringLiteral("SELECT NAME FROM vedun_holding WHERE ID = 1"))
                             .toString();
    QVERIFY(!name.isEmpty());
    QVERIFY2(name.contains(QRegularExpression(QStringLiteral("[А-Яа-я]"))), qPrintable(name));
    QVERIFY(scalar(QStringLiteral("SELECT count(*) FROM vedun_holding")).toInt() > 1);
}

void tst_DemoData::calendarCoversEveryDay()
{
    QSqlQuery q(m_db);
    QVERIFY(q.exec(QStringLiteral("SELECT day, dayofweek FROM v_days ORDER BY day")));
    // Walks the calendar one day at a time from this start, so a gap, a duplicate or a wrong first
    // day fails at the row where it occurs.
    QDate expected(1899, 12, 30);
    while (q.next()) {
        const QDate day = QDate::fromString(q.value(0).toString(), Qt::ISODate);
        QCOMPARE(day, expected);
        QCOMPARE(q.value(1).toInt(), day.dayOfWeek());
        expected = expected.addDays(1);
    }
    // After the loop, expected is the day after the last row, so this requires the calendar to
    // reach at least 31 December 2199. An empty calendar fails here too, with expected still at
    // its starting value.
    QVERIFY2(expected > QDate(2199, 12, 31), qPrintable(expected.toString(Qt::ISODate)));
    // Fixed weekdays, independent of Qt's calendar: a Saturday is 6 and a Monday is 1, with the
    // week running from Monday to Sunday.
    QCOMPARE(scalar(QStringLiteral("SELECT dayofweek FROM v_days WHERE day = '1899-12-30'")), 6);
    QCOMPARE(scalar(QStringLiteral("SELECT dayofweek FROM v_days WHERE day = '2001-01-01'")), 1);
}

void tst_DemoData::callsCoverTheirPeriods()
{
    QSqlQuery q(m_db);
    QVERIFY(q.exec(QStringLiteral("SELECT DISTINCT cdate FROM v_ats_2 ORDER BY cdate")));
    QStringList days;
    while (q.next())
        days << q.value(0).toString();
    // The exact set of days with calls: all of December 2001, then the ten days that end on the
    // --today date, 6 to 15 March 2024. ISO dates sort as text in calendar order, so the query and
    // this list agree in order.
    QStringList expected;
    for (QDate d(2001, 12, 1); d <= QDate(2001, 12, 31); d = d.addDays(1))
        expected << d.toString(Qt::ISODate);
    for (QDate d(2024, 3, 6); d <= QDate(2024, 3, 15); d = d.addDays(1))
        expected << d.toString(Qt::ISODate);
    QCOMPARE(days, expected);
    // The bounds are compared as text. '2001-12-01' sorts before '2001-12-01 00:00:00', so the
    // first day is complete, but the upper bound needs its time or the calls of 6 December would
    // be lost.
    QVERIFY(scalar(QStringLiteral("SELECT count(*) FROM v_ats_2 WHERE id_company = 1 AND "
                                  "start_time BETWEEN '2001-12-01' AND '2001-12-06 23:59:59'"))
                .toInt()
            > 0);
}

void tst_DemoData::callsAreConsistent_data()
{
    // Each row is a WHERE condition that describes a broken call, and no call may match it. Many
    // use IS NOT instead of <>, because a comparison with NULL by <> yields NULL and the bad row
    // would go uncounted.
    QTest::addColumn<QString>("violation");

    // The pattern checks the form and datetime() the value: hour 25 fits the pattern, but
    // datetime() returns NULL for it, which IS NOT counts as a violation.
    QTest::newRow("start_time form") << QStringLiteral(
        "start_time NOT GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] "
        "[0-2][0-9]:[0-5][0-9]:[0-5][0-9]' OR datetime(start_time) IS NOT start_time");
    QTest::newRow("cdate is the day") << QStringLiteral("cdate IS NOT substr(start_time, 1, 10)");
    // substr() counts from 1, so in '2001-12-01 09:15:00' the hour starts at position 12 and '09'
    // becomes 9.
    QTest::newRow("hon is the hour")
        << QStringLiteral("hon IS NOT CAST(substr(start_time, 12, 2) AS INTEGER)");
    // strftime('%w') gives 0 for Sunday to 6 for Saturday. The formula moves this to 1 for Monday
    // to 7 for Sunday: 0 becomes 6 % 7 + 1 = 7, and 1 becomes 7 % 7 + 1 = 1.
    QTest::newRow("dayofweek is the weekday")
        << QStringLiteral("dayofweek IS NOT (CAST(strftime('%w', start_time) AS INTEGER) + 6) % 7 + 1");
    // A call is either incoming or outgoing, and its duration stands on that side alone. A NULL
    // duration can make this condition NULL and so escape it; the typeof() row catches that case.
    QTest::newRow("one call a row")
        << QStringLiteral("NOT ((InpCalls = 1 AND OutpCalls = 0 AND inp > 0 AND outp = 0) OR "
                          "(InpCalls = 0 AND OutpCalls = 1 AND outp > 0 AND inp = 0))");
    // One of the two durations is 0, so the sum is the length of the call.
    QTest::newRow("seconds to an hour") << QStringLiteral("inp + outp NOT BETWEEN 1 AND 3600");
    // typeof() looks at the value in each row, which in SQLite can differ from the declared column
    // type.
    QTest::newRow("stored types")
        << QStringLiteral("typeof(inp) <> 'real' OR typeof(outp) <> 'real' OR "
                          "typeof(hon) <> 'integer' OR typeof(calling_number) <> 'integer' OR "
                          "typeof(called_number) <> 'text' OR typeof(trunk_number) <> 'integer'");
    QTest::newRow("known holding")
        << QStringLiteral("id_company NOT IN (SELECT ID FROM vedun_holding)");
    QTest::newRow("known trunk and route")
        << QStringLiteral("NOT EXISTS (SELECT 1 FROM ATS_DB a WHERE a.TRUNK_NUMBER = trunk_number "
                          "AND a.trunk_route_number = v_ats_2.trunk_route_number)");
}

void tst_DemoData::callsAreConsistent()
{
    QFETCH(QString, violation);

    const QVariant bad = scalar(QStringLiteral("SELECT count(*) FROM v_ats_2 WHERE ") + violation);
    // Without this check a statement that fails to run would pass, because an invalid value also
    // converts to 0.
    QVERIFY(bad.isValid());
    QCOMPARE(bad.toInt(), 0);
}

void tst_DemoData::callsHaveTheShapeOfAnExchange()
{
    const auto count = [this](const char *where) {
        return scalar(QStringLiteral("SELECT count(*) FROM v_ats_2 WHERE ") + QLatin1String(where))
            .toInt();
    };
    // Both ends of BETWEEN count, so this covers 9:00 to 17:59. Nights below are the hours 0 to 6
    // and 22 to 23.
    const int workingHours = count("dayofweek <= 5 AND hon BETWEEN 9 AND 17");
    const int nights = count("dayofweek <= 5 AND (hon < 7 OR hon > 21)");
    const int weekdays = count("dayofweek <= 5");
    const int weekends = count("dayofweek >= 6");
    // With no night calls at all, qMax() still demands more than 20 calls in working hours, so an
    // almost empty file cannot pass.
    QVERIFY2(workingHours > 20 * qMax(nights, 1), qPrintable(QString::number(nights)));
    // 30 working days against 12 weekend days, each about a fifth as busy.
    QVERIFY2(weekdays > 5 * weekends, qPrintable(QString::number(weekends)));
    QVERIFY(count("InpCalls = 1") > 0);
    QVERIFY(count("OutpCalls = 1") > 0);
    QVERIFY(count("inp + outp < 60") > 0);
    QVERIFY(count("inp + outp > 1800") > 0);
    // 4294967295 is the largest unsigned 32-bit value, so the data must contain calling numbers
    // that need a 64-bit integer.
    QVERIFY(count("calling_number > 4294967295") > 0);
    // A leading zero survives because called_number is text; stored as an integer it would be
    // lost.
    QVERIFY(count("called_number LIKE '0%'") > 0);
    QVERIFY(scalar(QStringLiteral("SELECT count(DISTINCT TRUNK_NUMBER) FROM ATS_DB")).toInt() > 1);
    QVERIFY(scalar(QStringLiteral("SELECT count(DISTINCT trunk_number) FROM v_ats_2")).toInt() > 1);
}

// On large files the hour-of-day report steps through the hours of the hour index only
// when the planner knows how few distinct hours there are.
void tst_DemoData::plannerHasStatistics()
{
    // ANALYZE writes sqlite_stat1. In a file that was never analyzed the table does not exist,
    // scalar() returns an invalid value, and the comparison fails as it should.
    QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM sqlite_stat1 WHERE idx = 'v_ats_2_hour'")).toInt(), 1);
}

void tst_DemoData::reportsReadOnlyTheirRows_data()
{
    QTest::addColumn<QString>("statement");

    QTest::newRow("company and period") << QStringLiteral(
        "SELECT count(*) FROM v_ats_2 WHERE id_company=1 AND "
        "start_time BETWEEN '2001-12-01' AND '2001-12-07 23:59:59'");
    // A bare day sorts before the same day with a time, so '2001-12-07' is still inside the
    // period.
    QTest::newRow("days of a period") << QStringLiteral(
        "SELECT day FROM v_days WHERE day BETWEEN '2001-12-01' AND '2001-12-07 23:59:59'");
    // With no company given, the period alone has to be enough for SQLite to seek to the rows.
    QTest::newRow("calls of a period, any company") << QStringLiteral(
        "SELECT cdate FROM v_ats_2 WHERE start_time BETWEEN '2001-12-01' AND '2001-12-07 23:59:59'");
    // The hour-of-day report's shape, with filters.
    QTest::newRow("hours of a company's period") << QStringLiteral(
        "SELECT hon, sum(inp), sum(OutpCalls) FROM v_ats_2 WHERE (id_company=1 AND "
        "start_time BETWEEN '2001-12-01' AND '2001-12-07 23:59:59') AND dayofweek <> 7 "
        "AND called_number = '01' GROUP BY hon ORDER BY 1");
}

void tst_DemoData::reportsReadOnlyTheirRows()
{
    QFETCH(QString, statement);

    QSqlQuery q(m_db);
    // SQLite only describes its plan here and does not run the statement. The fourth column holds
    // the readable text of each step.
    QVERIFY(q.exec(QStringLiteral("EXPLAIN QUERY PLAN ") + statement));
    QStringList plan;
    while (q.next())
        plan << q.value(3).toString();
    const QString text = plan.join(QLatin1String("; "));
    // SEARCH means that SQLite seeks to a subset of rows, SCAN that it walks a whole table or
    // index. Requiring SEARCH as well keeps an empty plan from passing. Other steps, such as a
    // temporary B-tree for grouping, are allowed.
    QVERIFY2(text.contains(QLatin1String("SEARCH")), qPrintable(text));
    QVERIFY2(!text.contains(QLatin1String("SCAN")), qPrintable(text));
}

// The connection is read-only, as the program opens it, and the functions that its
// statements need are registered on the handle.
void tst_DemoData::initialStatementRunsReadOnly()
{
    const QVariant handle = m_db.driver()->handle();
    QVERIFY(handle.isValid());
    QCOMPARE(handle.typeName(), "sqlite3*");
    // The QVariant stores the sqlite3 pointer itself, so constData() points to that pointer and
    // needs one more dereference.
    sqlite3 *raw = *static_cast<sqlite3 *const *>(handle.constData());
    QString error;
    // Has to come before the query below: SQLite resolves function names when it prepares a
    // statement, and registered functions belong to this one connection.
    QVERIFY2(SqliteFunctions::registerAll(raw, &error), qPrintable(error));

    QSqlQuery q(m_db);
    QVERIFY2(q.exec(QStringLiteral(
                 "SELECT CDATE, Round(sum(inp)/60,2) I,ltrim(to_char( floor(sum(inp)/3600),'00') || ':' ||\n"
                 "ltrim(to_char(( floor(((sum(inp) - (floor(sum(inp)/3600)*3600)))/60)),'00')) || ':' ||\n"
                 "ltrim(to_char(( sum(inp)-(floor(sum(inp)/60)*60)),'00'))) TMI\n"
                 "FROM v_ats_2\n"
                 "WHERE (id_company=1 and start_time BETWEEN to_date('01.12.2001','DD.MM.YYYY') "
                 "AND to_date('06.12.2001 23:59:59','DD.MM.YYYY HH24:MI:SS'))\n"
                 "AND dayofweek <> 7\n"
                 "GROUP BY CDATE")),
             qPrintable(q.lastError().text()));
    QStringList days;
    while (q.next()) {
        days << q.value(0).toString();
        QVERIFY(q.value(1).toDouble() > 0);
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$"))
                     .match(q.value(2).toString())
                     .hasMatch(),
                 qPrintable(q.value(2).toString()));
    }
    // 2 December 2001 was a Sunday.
    QCOMPARE(days, (QStringList{"2001-12-01", "2001-12-03", "2001-12-04", "2001-12-05",
                                "2001-12-06"}));

    // Proves that the connection really refuses writes, so the statement above succeeded without
    // needing them.
    QSqlQuery write(m_db);
    QVERIFY(!write.exec(QStringLiteral("DELETE FROM vedun_holding")));
}

void tst_DemoData::sameSeedSameContent()
{
    const QString again = m_dir.filePath(QStringLiteral("again.db"));
    const QString other = m_dir.filePath(QStringLiteral("other.db"));
    QCOMPARE(generate(QStringList{QStringLiteral("--output"), again} + smallRun()), 0);
    QStringList otherRun = smallRun();
    otherRun[1] = QStringLiteral("8");
    QCOMPARE(generate(QStringList{QStringLiteral("--output"), other} + otherRun), 0);

    const QByteArray first = checksum(m_file);
    // checksum() returns an empty array on failure, and two failures would otherwise compare as
    // equal content.
    QVERIFY(!first.isEmpty());
    QCOMPARE(checksum(again), first);
    QVERIFY(checksum(other) != first);
}

void tst_DemoData::existingFileIsKept()
{
    const QString file = m_dir.filePath(QStringLiteral("kept.db"));
    QCOMPARE(generate(QStringList{QStringLiteral("--output"), file} + smallRun()), 0);
    const QByteArray before = checksum(file);

    // A different seed makes an overwrite visible: with the same seed, a replaced file would have
    // the same checksum as the kept one.
    QStringList otherSeed = smallRun();
    otherSeed[1] = QStringLiteral("9");
    QString output;
    QVERIFY(generate(QStringList{QStringLiteral("--output"), file} + otherSeed, &output) != 0);
    // The message has to name the file. This also rules out a run that merely timed out, which
    // gives a non-zero result but no output.
    QVERIFY2(output.contains(file), qPrintable(output));
    QCOMPARE(checksum(file), before);

    // The same arguments with --force must succeed and replace the content.
    QCOMPARE(generate(QStringList{QStringLiteral("--output"), file, QStringLiteral("--force")}
                      + otherSeed),
             0);
    QVERIFY(checksum(file) != before);
}

void tst_DemoData::badOptionsMakeNoFile_data()
{
    QTest::addColumn<QStringList>("arguments");

    QTest::newRow("invalid today") << QStringList{"--today", "31.02.2001"};
    QTest::newRow("partial today") << QStringList{"--today", "01.12"};
    QTest::newRow("letters for a count") << QStringList{"--calls-per-day", "abc"};
    QTest::newRow("negative days") << QStringList{"--days", "-1"};
    QTest::newRow("negative seed") << QStringList{"--seed", "-5"};
    QTest::newRow("stray argument") << QStringList{"extra"};
    // The only row that brings its own --output; the test places this path under its temporary
    // folder, where the parent folders do not exist.
    QTest::newRow("missing folder") << QStringList{"--output", "no/such/folder/x.db"};
}

void tst_DemoData::badOptionsMakeNoFile()
{
    QFETCH(QStringList, arguments);

    // A new folder for each row, so whatever is found in it at the end was left by this run.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bad.db"));
    QString output;
    if (arguments.first() == QLatin1String("--output"))
        arguments[1] = dir.filePath(arguments[1]);
    else
        arguments = QStringList{QStringLiteral("--output"), file} + arguments;
    const int rc = generate(arguments, &output);
    // Exactly 1 is required, since generate() reports a crash or a timeout as -1.
    QVERIFY2(rc == 1, qPrintable(output));
    QVERIFY(!output.trimmed().isEmpty());
    // Subfolders and hidden files count too, so neither a partial or temporary file nor a newly
    // created parent folder may remain.
    QVERIFY(QDir(dir.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

QTEST_GUILESS_MAIN(tst_DemoData)
#include "tst_demodata.moc"
