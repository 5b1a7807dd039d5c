// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/DayCounter.h"
#include "report/DayNumber.h"
#include "report/ReportRun.h"
#include "data/ResultQuery.h"
#include "report/Totals.h"
#include "report/StatementBuilder.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

#include "../common/DriverRoutes.h"

#include <memory>
#include <optional>

namespace {

// Runs the built report statements against a real database file and checks the rows, texts and
// totals that come back. For each test row init() creates a fresh SQLite file, fills its fixed
// tables through the writer connection and opens the route under test on the same file. The test
// then stores calls with add(), describes a report with choices() and executes it with run(),
// reading the answer from a ResultQuery. sameRowsAndTotalsAsSqlite() opens a third connection to
// compare routes. cleanup() closes the connections before the file goes.
const char *const kConnection = "tst_reportexecution";        // the route under test
const char *const kWriter = "tst_reportexecution-writer";     // fills the fixture file
const char *const kReference = "tst_reportexecution-sqlite";  // QSQLITE, to compare with

qint64 day(int d) // a day of December 2001; 03.12.2001 is a Monday
{
    return DayNumber::fromDate(QDate(2001, 12, d));
}

// One row for v_ats_2, as add() stores it. The tests fill it by position, as in {start, inp, outp,
// company, calling, called, inpCalls}, so the order of the fields matters; what is left out keeps
// its default.
struct Call
{
    QDateTime start;
    // Durations are in seconds: 60 shows as one minute in a report by days.
    std::optional<double> inp = 60; // none: NULL
    std::optional<double> outp = 30;
    qlonglong company = 1;
    qlonglong calling = 100;
    QString called = QStringLiteral("200");
    // Tests give calls different weights here, such as 1, 10 and 100, so that a sum tells which
    // calls were counted. The outgoing count is fixed at 1 in add().
    qlonglong inpCalls = 1;
};

// A complete set of choices for company 1 and the December days first to last. dayCount is
// computed here, from excluded as it stands at this point; a test that changes excluded afterwards
// keeps this count unless it is computed again.
ReportChoices choices(int kind, bool callCount, int first, int last)
{
    ReportChoices c;
    c.kind = ReportChoices::Kind(kind);
    c.callCount = callCount;
    // The last day counts to its end, so timeOfDay below has no effect until a test clears this,
    // as periodBounds does.
    c.endOfDay = true;
    c.firstDay = day(first);
    c.lastDay = day(last);
    c.companyKey = qlonglong(1);
    c.dayCount = DayCounter::compute(c.firstDay, c.lastDay, c.excluded).text;
    c.timeOfDay = QTime(12, 0, 0);
    return c;
}

// Text for failure messages. The type name is added because two values can print alike and differ
// in type, as 11 stored as a qlonglong and as a double do.
QString shown(const QVariant &v)
{
    return v.isNull() ? QStringLiteral("NULL") : QStringLiteral("%1(%2)").arg(v.toString(), v.typeName());
}

// Only these two types count as numbers; a value of another numeric type would go to the strict
// comparison at the end of sameValue.
bool isNumber(const QVariant &v)
{
    return v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Double;
}

// Two normalised values of one cell hold the same: numbers by value (SQLite keeps whole
// numbers as integers, Oracle every NUMBER as a double), and an empty text is NULL, as
// Oracle keeps no empty strings.
bool sameValue(const QVariant &a, const QVariant &b)
{
    const auto blank = [](const QVariant &v) {
        return v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
    };
    // Blanks are settled first: a NULL matches an empty text, but neither matches a 0.
    if (blank(a) || blank(b))
        return blank(a) && blank(b);
    // 11 as a qlonglong equals 11.0 as a double. There is no tolerance, so both routes must round
    // a cell to the same double.
    if (isNumber(a) && isNumber(b))
        return a.toDouble() == b.toDouble();
    // What is left, such as dates and texts, must agree in type as well as in value.
    return a.typeId() == b.typeId() && a == b;
}

} // namespace

// Each test has a _data function that repeats its cases for the routes, and QTest calls init() and
// cleanup() around every such row, so no calls carry over from one row to the next.
class tst_ReportExecution : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void zeroRows_data();
    void zeroRows();
    void periodBounds_data();
    void periodBounds();
    void invertedPeriodIsEmpty_data();
    void invertedPeriodIsEmpty();
    void hourDivisor_data();
    void hourDivisor();
    void timeTexts_data();
    void timeTexts();
    void numberAndTextFilters_data();
    void numberAndTextFilters();
    void excludedDaysWithoutCallsStayOut_data();
    void excludedDaysWithoutCallsStayOut();
    void zeroRowsKeepToTheCompany_data();
    void zeroRowsKeepToTheCompany();
    void hoursAscending_data();
    void hoursAscending();
    void durationBeyondWhatTextsHold_data();
    void durationBeyondWhatTextsHold();
    void routeAnswersInItsOwnShape_data();
    void routeAnswersInItsOwnShape();
    void sameRowsAndTotalsAsSqlite_data();
    void sameRowsAndTotalsAsSqlite();

private:
    // Owns the scratch directory; resetting it deletes the database file.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Path of the file that the writer, the route and the reference connection share.
    QString m_file;
    // Stores one call through the writer connection, so init() must have run; a failed insert ends
    // the whole program.
    void add(const Call &call);
    // Runs the statement for c; fails the test when the database refuses it.
    bool run(const ReportChoices &c, ResultQuery *result, const char *connection = kConnection);
};

// Every case runs on a fixture file that each route opens: QSQLITE as the program does,
// or a driver that answers as Oracle's do.
void tst_ReportExecution::init()
{
    // The order matters: the directory must exist before the writer creates its file, and the
    // tables must be there and filled before the route opens it.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_file = m_dir->filePath(QStringLiteral("calls.db"));
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QLatin1String(kWriter));
    db.setDatabaseName(m_file);
    QVERIFY(db.open());

    QSqlQuery q(db);
    // A scratch file: no waiting for the disk after every row.
    QVERIFY(q.exec(QStringLiteral("PRAGMA synchronous = OFF")));
    // The columns are plain tables of the types a statement meets. Dates and times are ISO texts,
    // which sort in time order when compared as text.
    for (const char *sql : {
             "CREATE TABLE v_ats_2(cdate TEXT, hon INTEGER, dayofweek INTEGER, start_time TEXT,"
             " inp REAL, outp REAL, InpCalls INTEGER, OutpCalls INTEGER, id_company INTEGER,"
             " trunk_number INTEGER, trunk_route_number INTEGER, calling_number INTEGER,"
             " called_number TEXT)",
             "CREATE TABLE v_days(day TEXT, dayofweek INTEGER)",
             "CREATE TABLE ATS_DB(TRUNK_NUMBER INTEGER, trunk_route_number INTEGER)",
             "CREATE TABLE vedun_holding(ID INTEGER, NAME TEXT)",
             "INSERT INTO vedun_holding VALUES (1, 'Первая'), (2, 'Вторая')",
         })
        QVERIFY2(q.exec(QLatin1String(sql)), qPrintable(q.lastError().text()));

    // One row for each of the 31 days from 20.11 to 20.12.2001. The periods in the tests lie
    // between 03.12 and 16.12, so days remain on both sides that a wrong bound would let in.
    QVERIFY(q.prepare(QStringLiteral("INSERT INTO v_days VALUES (?, ?)")));
    for (QDate d(2001, 11, 20); d <= QDate(2001, 12, 20); d = d.addDays(1)) {
        // After exec() the next addBindValue() starts again at the first placeholder, so one
        // prepared statement serves the whole loop.
        q.addBindValue(d.toString(Qt::ISODate));
        q.addBindValue(d.dayOfWeek());
        QVERIFY(q.exec());
    }
    QString why;
    // A route that cannot be opened fails the row here, with the reason in the message, before the
    // test body starts.
    QVERIFY2(openRoute(currentRoute(), m_file, QLatin1String(kConnection), &why), qPrintable(why));
}

void tst_ReportExecution::cleanup()
{
    // The reference connection is opened by a single test, yet its name is closed after each row,
    // so closeRoute must accept a name that was not opened.
    for (const char *name : {kConnection, kReference, kWriter})
        closeRoute(QLatin1String(name));
    // This state is reached through a static call and outlives the connections, so it is reset
    // lest one row's settings reach the next.
    OracleShapedDriver::script().reset();
    // Comes last, since the file should be deleted once no connection holds it open.
    m_dir.reset();
}

void tst_ReportExecution::add(const Call &call)
{
    QSqlQuery q(QSqlDatabase::database(QLatin1String(kWriter)));
    q.prepare(QStringLiteral("INSERT INTO v_ats_2 VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    // A missing duration becomes a null QVariant of type double, which is bound as SQL NULL and
    // not as 0.
    const auto duration = [](const std::optional<double> &d) {
        return d ? QVariant(*d) : QVariant(QMetaType::fromType<double>());
    };
    // The values follow the column order of CREATE TABLE in init(), as the INSERT names no
    // columns. hon gets the plain hour 0 to 23; the reports show it one higher, so a call at 10:15
    // appears under 11.
    for (const QVariant &v : QVariantList{
             call.start.date().toString(Qt::ISODate), call.start.time().hour(),
             call.start.date().dayOfWeek(),
             call.start.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), duration(call.inp),
             duration(call.outp),
             call.inpCalls, 1, call.company, 1, 1, call.calling, call.called})
        q.addBindValue(v);
    // A failed QVERIFY would leave just this helper and let the test go on without the call, so
    // the program is stopped instead.
    if (!q.exec())
        qFatal("insert failed: %s", qPrintable(q.lastError().text()));
}

// Builds, binds and opens in one step on the named connection. Failures are logged and returned as
// false, so callers wrap it in QVERIFY to stop the test.
bool tst_ReportExecution::run(const ReportChoices &c, ResultQuery *result, const char *connection)
{
    const Statement s = StatementBuilder::build(c);
    // Choices that cannot be turned into bind values are reported here, and the statement is not
    // sent.
    if (!s.bindError.isEmpty()) {
        qWarning("%s", qPrintable(s.bindError));
        return false;
    }
    // Connection, text and binds must be set before open(), which executes the statement.
    result->setConnectionName(QLatin1String(connection));
    result->setSql(s.text());
    result->setBinds(s.binds);
    DbError error;
    if (!result->open(&error)) {
        qWarning("%s\n%s", qPrintable(error.message), qPrintable(s.text()));
        return false;
    }
    return true;
}

void tst_ReportExecution::zeroRows_data()
{
    QTest::addColumn<Route>("route");
    QTest::addColumn<bool>("callCount");
    addRouteRows("calls", [](QTestData &d) { d << true; });
    addRouteRows("durations", [](QTestData &d) { d << false; });
}

// A week with calls on Monday, Wednesday and the excluded Saturday: one row per day but
// Saturday, in date order, zero rows on the days without calls.
void tst_ReportExecution::zeroRows()
{
    QFETCH(bool, callCount);
    // 120 s are 2 minutes and 240 s are 4, the incoming values expected below; 60 s outgoing give
    // 1.
    add({QDateTime(QDate(2001, 12, 3), QTime(10, 0)), 120, 60});
    add({QDateTime(QDate(2001, 12, 5), QTime(11, 0)), 240, 60});
    add({QDateTime(QDate(2001, 12, 8), QTime(11, 0)), 240, 60});
    add({QDateTime(QDate(2001, 11, 30), QTime(11, 0)), 240, 60}); // outside the period

    ReportChoices c = choices(ReportChoices::DayByDay, callCount, 3, 9);
    // Index 0 is Monday, so 5 is Saturday, 08.12, whose call must vanish along with its row.
    c.excluded[5] = true;
    ResultQuery r;
    QVERIFY(run(c, &r));
    // Counts give day, incoming and outgoing; durations add a time text after each of the two
    // numbers, which moves outgoing from column 2 to column 3.
    QCOMPARE(r.columnCount(), callCount ? 3 : 5);
    // SQLite names a plain column as the table declares it; Oracle in upper case.
    QCOMPARE(r.columnNames().first(), isOracleRoute(currentRoute()) ? QStringLiteral("CDATE") : QStringLiteral("cdate"));

    const QList<int> days{3, 4, 5, 6, 7, 9};
    QCOMPARE(r.rowCount(), days.size());
    const int outColumn = callCount ? 2 : 3;
    for (int i = 0; i < days.size(); ++i) {
        // Both routes must deliver a QDate here, though one reads a text and the other a date with
        // a time.
        QCOMPARE(r.value(i, 0), QVariant(QDate(2001, 12, days[i])));
        double in = 0;
        if (days[i] == 3)
            in = callCount ? 1 : 2;
        else if (days[i] == 5)
            in = callCount ? 1 : 4;
        QCOMPARE(r.value(i, 1).toDouble(), in);
        // A day with calls has one outgoing call, or one outgoing minute, so 1 serves both forms.
        QCOMPARE(r.value(i, outColumn).toDouble(), in == 0 ? 0.0 : 1.0);
        // The time text of a zero row is empty, not "00:00:00"; that text belongs to a day or hour
        // that has calls of zero length.
        if (!callCount && in == 0)
            QVERIFY(r.value(i, QStringLiteral("TM I")).toString().isEmpty());
    }
}

void tst_ReportExecution::excludedDaysWithoutCallsStayOut_data()
{
    QTest::addColumn<Route>("route");
    QTest::addColumn<bool>("callCount");
    QTest::addColumn<QList<int>>("excluded");    // weekdays, 1 Monday … 7 Sunday
    QTest::addColumn<bool>("otherHoldingSunday"); // holding 2 has a call on Sunday 09.12
    QTest::addColumn<QList<int>>("days");        // the rows' days of December 2001
    // The period 03.12 to 16.12 has fourteen days; without the Sundays 9 and 16 twelve remain.
    const QList<int> noSundays{3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15};
    addRouteRows("sunday, durations", [&](QTestData &d) { d << false << QList<int>{7} << false << noSundays; });
    addRouteRows("sunday, calls", [&](QTestData &d) { d << true << QList<int>{7} << false << noSundays; });
    // A call on an excluded day, even one of another company, must not bring that day back.
    addRouteRows("sunday, another holding's call on it",
                 [&](QTestData &d) { d << false << QList<int>{7} << true << noSundays; });
    addRouteRows("the weekend", [&](QTestData &d) {
        d << false << QList<int>{6, 7} << false << QList<int>{3, 4, 5, 6, 7, 10, 11, 12, 13, 14};
    });
    addRouteRows("tuesday, calls", [&](QTestData &d) {
        d << true << QList<int>{2} << false << QList<int>{3, 5, 6, 7, 8, 9, 10, 12, 13, 14, 15, 16};
    });
}

// The report by days over two weeks whose excluded days have no calls, run as the command
// runs it: the days without calls get their zero rows, the excluded days none.
void tst_ReportExecution::excludedDaysWithoutCallsStayOut()
{
    QFETCH(bool, callCount);
    QFETCH(QList<int>, excluded);
    QFETCH(bool, otherHoldingSunday);
    QFETCH(QList<int>, days);
    const auto at = [](int d) { return QDateTime(QDate(2001, 12, d), QTime(10, 0)); };
    add({at(3), 120, 60});   // Monday
    add({at(5), 240, 60});   // Wednesday
    add({at(14), 60, 0});    // Friday
    // Company 2, while choices() asks for company 1.
    if (otherHoldingSunday)
        add({at(9), 600, 600, 2});

    ReportChoices c = choices(ReportChoices::DayByDay, callCount, 3, 16);
    // Weekday numbers run from 1, the flags from index 0: Sunday, 7, is excluded[6].
    for (int w : excluded)
        c.excluded[size_t(w - 1)] = true;
    // Must come before build(), which reads the choices it completes.
    ReportRun::complete(&c);
    const Statement s = StatementBuilder::build(c);
    ResultQuery r;
    r.setConnectionName(QLatin1String(kConnection));
    const ReportRun::Outcome out = ReportRun::execute(&r, s.text(), s.binds, callCount);
    QVERIFY2(out.ran, qPrintable(out.error.message));

    QList<int> shownDays;
    for (int i = 0; i < r.rowCount(); ++i) {
        const QDate d = r.value(i, 0).toDate();
        // Checked for each row ahead of the list comparison, so that a failure names the excluded
        // date.
        QVERIFY2(!excluded.contains(d.dayOfWeek()), qPrintable(d.toString(QStringLiteral("dd.MM.yyyy"))));
        // A date outside December 2001 becomes -1, so it cannot pass for a day of the same number.
        shownDays << (d.month() == 12 && d.year() == 2001 ? d.day() : -1);
    }
    QCOMPARE(shownDays, days);
    // The message counts the zero rows too: twelve rows give 12, though there are three calls in
    // the period.
    QCOMPARE(out.rowCount, QStringLiteral("Всего отобрано записей: %1").arg(days.size()));
}

void tst_ReportExecution::periodBounds_data()
{
    QTest::addColumn<Route>("route");
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<bool>("endOfDay");
    QTest::addColumn<QTime>("now");
    QTest::addColumn<bool>("inside");

    const QTime noon(12, 0);
    const auto row = [](const char *name, const QDateTime &start, bool endOfDay, const QTime &now, bool inside) {
        addRouteRows(name, [&](QTestData &d) { d << start << endOfDay << now << inside; });
    };
    // now is noon, yet a call at 23:59:59 on the last day is inside: with endOfDay set the time of
    // day does not cut the period.
    row("last second, end of day", QDateTime(QDate(2001, 12, 5), QTime(23, 59, 59)), true, noon, true);
    row("first midnight", QDateTime(QDate(2001, 12, 3), QTime(0, 0)), true, noon, true);
    row("second before first day", QDateTime(QDate(2001, 12, 2), QTime(23, 59, 59)), true, noon, false);
    // The bound includes its own second and leaves out the next. A morning hour with a leading
    // zero and an afternoon hour are both tried, since the time may pass through a text on its way
    // to the database.
    row("at 09:05:07", QDateTime(QDate(2001, 12, 5), QTime(9, 5, 7)), false, QTime(9, 5, 7), true);
    row("one second after 09:05:07", QDateTime(QDate(2001, 12, 5), QTime(9, 5, 8)), false, QTime(9, 5, 7), false);
    row("at 14:05:07", QDateTime(QDate(2001, 12, 5), QTime(14, 5, 7)), false, QTime(14, 5, 7), true);
    row("one second after 14:05:07", QDateTime(QDate(2001, 12, 5), QTime(14, 5, 8)), false, QTime(14, 5, 7), false);
}

// One call near a bound of 03.12 .. 05.12: counted or not in the hour report, and in the
// day report either that day's data row or, when it is out, a zero row in its place.
void tst_ReportExecution::periodBounds()
{
    QFETCH(QDateTime, start);
    QFETCH(bool, endOfDay);
    QFETCH(QTime, now);
    QFETCH(bool, inside);
    // The other fields keep their defaults, so the call counts as 1.
    add({start});

    ReportChoices c = choices(ReportChoices::HourOfDay, true, 3, 5);
    c.endOfDay = endOfDay;
    c.timeOfDay = now;
    ResultQuery hours;
    QVERIFY(run(c, &hours));
    // The hour report has no zero rows, so a call outside leaves it empty.
    QCOMPARE(hours.rowCount(), inside ? 1 : 0);

    // Only the kind changes, so both reports are held to the same bounds.
    c.kind = ReportChoices::DayByDay;
    ResultQuery days;
    QVERIFY(run(c, &days));
    // Three rows either way; the sum below tells whether the call was counted.
    QCOMPARE(days.rowCount(), 3);
    qlonglong calls = 0;
    for (int i = 0; i < 3; ++i)
        calls += days.value(i, 1).toLongLong();
    QCOMPARE(calls, inside ? 1 : 0);
}

void tst_ReportExecution::invertedPeriodIsEmpty_data()
{
    QTest::addColumn<Route>("route");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("callCount");
    addRouteRows("hours, calls", [&](QTestData &d) { d << int(ReportChoices::HourOfDay) << true; });
    addRouteRows("hours, durations", [&](QTestData &d) { d << int(ReportChoices::HourOfDay) << false; });
    addRouteRows("days, calls", [&](QTestData &d) { d << int(ReportChoices::DayByDay) << true; });
    addRouteRows("days, durations", [&](QTestData &d) { d << int(ReportChoices::DayByDay) << false; });
}

void tst_ReportExecution::invertedPeriodIsEmpty()
{
    QFETCH(int, kind);
    QFETCH(bool, callCount);
    // Calls lie on both bounds and between them, so a statement that swapped the bounds would
    // return rows.
    for (int d = 3; d <= 5; ++d)
        add({QDateTime(QDate(2001, 12, d), QTime(10, 0))});
    const ReportChoices c = choices(kind, callCount, 5, 3);
    // 3 - 5 + 1 = -1, the divisor handed to the hour reports in this case.
    QCOMPARE(c.dayCount, QStringLiteral("-1"));
    ResultQuery r;
    QVERIFY(run(c, &r));
    // The day reports must not add zero rows for a period that ends before it starts.
    QCOMPARE(r.rowCount(), 0);
}

void tst_ReportExecution::hourDivisor_data()
{
    addRouteRows();
}

// Five days: each hour's minutes and time texts are the period's sums divided by 5.
void tst_ReportExecution::hourDivisor()
{
    // This call and the next fall into the same hour and give one row: 900 s incoming and 150 s
    // outgoing.
    add({QDateTime(QDate(2001, 12, 3), QTime(10, 15)), 300, 100});
    add({QDateTime(QDate(2001, 12, 4), QTime(10, 45)), 600, 50});
    add({QDateTime(QDate(2001, 12, 4), QTime(13, 0)), 1497.5, 0}); // 299.5 s a day
    const ReportChoices c = choices(ReportChoices::HourOfDay, false, 3, 7);
    // Two of the five days have calls, but the divisor is the length of the period.
    QCOMPARE(c.dayCount, QStringLiteral("5"));
    ResultQuery r;
    QVERIFY(run(c, &r));
    QCOMPARE(r.columnNames(), (QStringList{"HON", "I", "TM I", "O", "TM O"}));
    QCOMPARE(r.rowCount(), 2);
    // The hour is shown as hon + 1, so 10:15 and 10:45 stand under 11.
    QCOMPARE(r.value(0, 0).toLongLong(), 11);
    QCOMPARE(r.value(0, 1).toDouble(), 3.0);          // 900 s / 60 / 5
    QCOMPARE(r.value(0, 2).toString(), QStringLiteral("00:03:00"));
    QCOMPARE(r.value(0, 3).toDouble(), 0.5);          // 150 s / 60 / 5
    QCOMPARE(r.value(0, 4).toString(), QStringLiteral("00:00:30"));
    QCOMPARE(r.value(1, 0).toLongLong(), 14);
    // 1497.5 / 60 / 5 = 4.9917, rounded to two places. The text rounds 299.5 s to 300 s, so it
    // shows five full minutes beside 4.99.
    QCOMPARE(r.value(1, 1).toDouble(), 4.99);
    QCOMPARE(r.value(1, 2).toString(), QStringLiteral("00:05:00"));
    QCOMPARE(r.value(1, 4).toString(), QStringLiteral("00:00:00"));
}

void tst_ReportExecution::timeTexts_data()
{
    QTest::addColumn<Route>("route");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("minutes");
    // 3725 s are 1 h, 2 min and 5 s; 3725 / 60 = 62.083 gives 62.08.
    addRouteRows("3725 s", [&](QTestData &d) { d << 3725.0 << "01:02:05" << 62.08; });
    // Seconds are rounded before they are split into parts: 59.6 becomes 60 and carries into the
    // minute, so the text cannot show 00:00:60. The minutes come from the unrounded value, 0.993.
    addRouteRows("59.6 s", [&](QTestData &d) { d << 59.6 << "00:01:00" << 0.99; });
    // The carry runs through minutes into the hour: 3599.5 rounds to 3600.
    addRouteRows("3599.5 s", [&](QTestData &d) { d << 3599.5 << "01:00:00" << 59.99; });
    addRouteRows("59.4 s", [&](QTestData &d) { d << 59.4 << "00:00:59" << 0.99; });
    // Hours do not wrap at 24 and may take three digits.
    addRouteRows("360000 s", [&](QTestData &d) { d << 360000.0 << "100:00:00" << 6000.0; });
}

void tst_ReportExecution::timeTexts()
{
    QFETCH(double, seconds);
    QFETCH(QString, text);
    QFETCH(double, minutes);
    add({QDateTime(QDate(2001, 12, 3), QTime(10, 0)), seconds, seconds});
    ResultQuery r;
    // A single day in the report by days, so the sums are not divided.
    QVERIFY(run(choices(ReportChoices::DayByDay, false, 3, 3), &r));
    QCOMPARE(r.rowCount(), 1);
    QCOMPARE(r.value(0, QStringLiteral("I")).toDouble(), minutes);
    QCOMPARE(r.value(0, QStringLiteral("TM I")).toString(), text);
    QCOMPARE(r.value(0, QStringLiteral("TM O")).toString(), text);
}

void tst_ReportExecution::numberAndTextFilters_data()
{
    QTest::addColumn<Route>("route");
    QTest::addColumn<QString>("calling");
    QTest::addColumn<QString>("called");
    QTest::addColumn<qlonglong>("calls");
    // The calling number is compared as a number, so a leading zero makes no difference.
    addRouteRows("calling 0123 is 123", [&](QTestData &d) { d << "0123" << "" << qlonglong(1); });
    addRouteRows("calling with blanks", [&](QTestData &d) { d << " 123 " << "" << qlonglong(1); });
    // The called number is compared as text: "0123" finds just the call weighted 10, while "123"
    // in a later row finds the other two, 1 + 100.
    addRouteRows("called 0123 is text", [&](QTestData &d) { d << "" << "0123" << qlonglong(10); });
    addRouteRows("called 123", [&](QTestData &d) { d << "" << "123" << qlonglong(101); });
    // The quotes are part of the value looked for, so the condition stays as it is and no call
    // matches.
    addRouteRows("called hostile", [&](QTestData &d) { d << "" << "' OR '1'='1" << qlonglong(0); });
    addRouteRows("both", [&](QTestData &d) { d << "789" << "123" << qlonglong(100); });
}

void tst_ReportExecution::numberAndTextFilters()
{
    QFETCH(QString, calling);
    QFETCH(QString, called);
    QFETCH(qlonglong, calls);
    const QDateTime at(QDate(2001, 12, 3), QTime(10, 0));
    add({at, 60, 60, 1, 123, QStringLiteral("123"), 1});
    add({at, 60, 60, 1, 456, QStringLiteral("0123"), 10});
    add({at, 60, 60, 1, 789, QStringLiteral("123"), 100});
    ReportChoices c = choices(ReportChoices::HourOfDay, true, 3, 3);
    c.calling = calling;
    c.called = called;
    ResultQuery r;
    QVERIFY(run(c, &r));
    // With no matching call the hour report has no rows at all, hence the check before the value
    // is read.
    QCOMPARE(r.rowCount(), calls ? 1 : 0);
    if (calls)
        QCOMPARE(r.value(0, 1).toLongLong(), calls);
}

void tst_ReportExecution::zeroRowsKeepToTheCompany_data()
{
    addRouteRows();
}

// Another company's calls neither count nor keep the zero row of their day away.
void tst_ReportExecution::zeroRowsKeepToTheCompany()
{
    // The weights tell the companies apart: 1 on the first day is company 1 alone, 11 would
    // include the other.
    add({QDateTime(QDate(2001, 12, 3), QTime(10, 0)), 60, 60, 1, 100, "200", 1});
    add({QDateTime(QDate(2001, 12, 3), QTime(11, 0)), 60, 60, 2, 100, "200", 10});
    add({QDateTime(QDate(2001, 12, 4), QTime(10, 0)), 60, 60, 2, 100, "200", 10});
    ResultQuery r;
    QVERIFY(run(choices(ReportChoices::DayByDay, true, 3, 5), &r));
    QCOMPARE(r.rowCount(), 3);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(r.value(i, 0), QVariant(QDate(2001, 12, 3 + i)));
    QCOMPARE(r.value(0, 1).toLongLong(), 1);
    // 04.12 has a call of company 2 alone and must still show as a zero row, just as 05.12 does
    // without calls.
    QCOMPARE(r.value(1, 1).toLongLong(), 0);
    QCOMPARE(r.value(2, 1).toLongLong(), 0);
}

void tst_ReportExecution::hoursAscending_data()
{
    addRouteRows();
}

// Hours come in numeric order whatever order the calls were stored in.
void tst_ReportExecution::hoursAscending()
{
    for (int h : {23, 0, 9, 12, 1})
        add({QDateTime(QDate(2001, 12, 3), QTime(h, 30))});
    ResultQuery r;
    QVERIFY(run(choices(ReportChoices::HourOfDay, true, 3, 3), &r));
    QList<qlonglong> hons;
    for (int i = 0; i < r.rowCount(); ++i)
        hons << r.value(i, 0).toLongLong();
    // Sorted as texts the hours would come as 1, 10, 13, 2, 24. Midnight is shown as 1 and 23:30
    // as 24.
    QCOMPARE(hons, (QList<qlonglong>{1, 2, 10, 13, 24}));
}

void tst_ReportExecution::durationBeyondWhatTextsHold_data()
{
    addRouteRows();
}

// A call of 1e20 seconds: the time texts and the totals show marks, with no undefined
// behaviour on the way (the suite runs under UBSan).
void tst_ReportExecution::durationBeyondWhatTextsHold()
{
    // 1e20 is beyond a 64-bit integer, so it cannot be converted to whole seconds; the incoming
    // side stays ordinary to show that one column does not spoil the other.
    add({QDateTime(QDate(2001, 12, 3), QTime(10, 0)), 60, 1e20});
    add({QDateTime(QDate(2001, 12, 4), QTime(10, 0)), 60, 30});
    for (int kind : {int(ReportChoices::HourOfDay), int(ReportChoices::DayByDay)}) {
        ResultQuery r;
        QVERIFY(run(choices(kind, false, 3, 4), &r));
        QVERIFY(r.rowCount() > 0);
        // Row 0 holds the long call in both reports: 03.12 by days, and hour 11, which both calls
        // share, by hours.
        const QString tmo = r.value(0, QStringLiteral("TM O")).toString();
        QVERIFY2(tmo.contains(QLatin1Char('#')), qPrintable(tmo));
        const auto t = Totals::compute(r, false);
        QVERIFY(t);
        // Two minutes in all; the hour-of-day report averages them over its two days.
        QCOMPARE(t->totalIn, kind == ReportChoices::DayByDay ? QStringLiteral("Всего входящих: 0:2:0")
                                                             : QStringLiteral("Всего входящих: 0:1:0"));
        QCOMPARE(t->totalOut, QStringLiteral("Всего исходящих: ###:##:##"));
    }
}

void tst_ReportExecution::routeAnswersInItsOwnShape_data()
{
    addRouteRows();
}

// The comparisons below prove something only while each route answers in its own shape:
// SQLite's names and kinds, or Oracle's upper-case names, doubles, dates and no empty texts.
void tst_ReportExecution::routeAnswersInItsOwnShape()
{
    // The missing incoming duration provides the NULL that both shapes must return.
    add({QDateTime(QDate(2001, 12, 3), QTime(10, 15, 7)), std::nullopt, 30});
    QSqlQuery q(QSqlDatabase::database(QLatin1String(kConnection)));
    q.setForwardOnly(true);
    // An unquoted alias shows how each route spells names, the quoted one that its case is kept,
    // and the empty literal how empty texts arrive.
    QVERIFY2(q.exec(QStringLiteral("SELECT cdate, start_time, hon+1 hon, inp, outp, called_number, '' e,"
                                   " outp \"Mixed Case\" FROM v_ats_2")),
             qPrintable(q.lastError().text()));
    QVERIFY(q.next());
    QStringList names;
    for (int i = 0; i < q.record().count(); ++i)
        names << q.record().fieldName(i);
    if (isOracleRoute(currentRoute())) {
        QCOMPARE(names, (QStringList{"CDATE", "START_TIME", "HON", "INP", "OUTP", "CALLED_NUMBER", "E", "Mixed Case"}));
        // A plain date comes as a date with the time midnight.
        QCOMPARE(q.value(0), QVariant(QDateTime(QDate(2001, 12, 3), QTime(0, 0))));
        QCOMPARE(q.value(1), QVariant(QDateTime(QDate(2001, 12, 3), QTime(10, 15, 7))));
        QCOMPARE(q.value(2), QVariant(11.0));
        QCOMPARE(q.value(4), QVariant(30.0));
        // The empty literal is NULL here, whereas the other branch gets an empty text.
        QVERIFY(q.value(6).isNull());
    } else {
        QCOMPARE(names, (QStringList{"cdate", "start_time", "hon", "inp", "outp", "called_number", "e", "Mixed Case"}));
        QCOMPARE(q.value(0), QVariant(QStringLiteral("2001-12-03")));
        QCOMPARE(q.value(2), QVariant(11LL));
        QCOMPARE(q.value(6), QVariant(QString()));
    }
    // NULL and ordinary texts look the same on both kinds of route.
    QVERIFY(q.value(3).isNull());
    QCOMPARE(q.value(5), QVariant(QStringLiteral("200")));
    // The single stored call gives a single row.
    QVERIFY(!q.next());

    // A missing object: Oracle's number for it.
    QVERIFY(!q.exec(QStringLiteral("SELECT * FROM v_nothing")));
    if (isOracleRoute(currentRoute())) {
        QCOMPARE(q.lastError().nativeErrorCode(), QStringLiteral("942"));
        QVERIFY2(q.lastError().databaseText().contains(QLatin1String("ORA-00942")),
                 qPrintable(q.lastError().databaseText()));
    }
}

void tst_ReportExecution::sameRowsAndTotalsAsSqlite_data()
{
    QTest::addColumn<Route>("route");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("callCount");
    QList<Route> oracle = allRoutes();
    // SQLite is the reference, so comparing it with itself would prove nothing.
    oracle.removeAll(Route::Sqlite);
    for (int kind : {int(ReportChoices::HourOfDay), int(ReportChoices::DayByDay)}) {
        for (bool calls : {false, true}) {
            const QByteArray name = QByteArray(kind == ReportChoices::HourOfDay ? "hours, " : "days, ")
                                    + (calls ? "calls" : "durations");
            addRouteRows(name.constData(), [&](QTestData &d) { d << kind << calls; }, oracle);
        }
    }
}

// Each report shape gives on an Oracle-shaped route the rows and totals that QSQLITE gives,
// once the program has normalised them; among them calls without incoming or outgoing
// durations, and an hour and a day whose calls have no incoming duration at all, where
// Oracle's SUM is NULL.
void tst_ReportExecution::sameRowsAndTotalsAsSqlite()
{
    QFETCH(int, kind);
    QFETCH(bool, callCount);
    const auto at = [](int d, int h, int m) { return QDateTime(QDate(2001, 12, d), QTime(h, m)); };
    add({at(3, 10, 15), 300, 100});
    // No incoming duration and an incoming count of 0, but in an hour and on a day that also have
    // a call with one, so the sum there is not NULL.
    add({at(3, 10, 45), std::nullopt, 40, 1, 100, QStringLiteral("200"), 0});
    add({at(4, 13, 0), 1497.5, 0});
    add({at(5, 10, 30), 90, std::nullopt});
    // With the next call this fills hour 16 and the day 06.12 with NULL incoming durations alone,
    // the group that must come out as NULL.
    add({at(6, 15, 0), std::nullopt, 20, 1, 100, QStringLiteral("200"), 0});
    add({at(6, 15, 20), std::nullopt, 25, 1, 100, QStringLiteral("200"), 0});
    add({at(7, 9, 0), 3725, 61});
    add({at(9, 9, 0), 500, 500}); // a Sunday, left out
    ReportChoices c = choices(kind, callCount, 3, 9);
    // Set after choices(), so dayCount remains 7; both runs use the same c and so the same
    // divisor.
    c.excluded[6] = true;

    QString why;
    // The reference reads the very file the route reads, so a difference can only come from the
    // route or from how its values are normalised.
    QVERIFY2(openRoute(Route::Sqlite, m_file, QLatin1String(kReference), &why), qPrintable(why));
    ResultQuery expected, actual;
    QVERIFY(run(c, &expected, kReference));
    QVERIFY(run(c, &actual));

    // The routes may differ in the case of names, not in the names or their order.
    QCOMPARE(actual.columnNames().join(QLatin1Char(',')).toUpper(),
             expected.columnNames().join(QLatin1Char(',')).toUpper());
    QCOMPARE(actual.rowCount(), expected.rowCount());
    // Keeps two empty results from passing as equal. By hours there are the rows 10, 11, 14 and
    // 16; by days six, with Sunday left out.
    QVERIFY(expected.rowCount() >= 4);
    bool nullIn = false;
    for (int r = 0; r < expected.rowCount(); ++r) {
        for (int col = 0; col < expected.columnCount(); ++col) {
            const QVariant e = expected.value(r, col), a = actual.value(r, col);
            QVERIFY2(sameValue(a, e), qPrintable(QStringLiteral("row %1, %2: %3, QSQLITE gives %4")
                                                     .arg(r)
                                                     .arg(expected.columnNames().at(col), shown(a), shown(e))));
        }
        // Column 1 is incoming in each of the four report shapes.
        nullIn = nullIn || expected.value(r, 1).isNull();
    }
    // The group without incoming durations is there to be compared.
    QCOMPARE(nullIn, !callCount);

    const auto te = Totals::compute(expected, callCount), ta = Totals::compute(actual, callCount);
    // Both must exist before their texts are compared.
    QVERIFY(te && ta);
    QCOMPARE(ta->totalIn, te->totalIn);
    QCOMPARE(ta->totalOut, te->totalOut);
}

// Runs with a QCoreApplication and no GUI; Qt's SQL module needs the application object to load
// its drivers.
QTEST_GUILESS_MAIN(tst_ReportExecution)
#include "tst_reportexecution.moc"
