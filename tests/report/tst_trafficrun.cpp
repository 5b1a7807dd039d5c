// SPDX-License-Identifier: GPL-3.0-or-later
#include "../common/DriverRoutes.h"
#include "../common/FixtureDb.h"
#include "data/SqliteFunctions.h"
#include "report/Clock.h"
#include "report/DayNumber.h"
#include "report/ReportRun.h"
#include "report/StatementBuilder.h"
#include "report/traffic/TrafficRun.h"

#include <QSqlDriver>
#include <QTest>

#include <cmath>
#include <sqlite3.h>

namespace {

// Tests TrafficRun, which turns call records into traffic figures in erlangs, against a small
// SQLite fixture whose figures were worked out by hand. initTestCase freezes the clock, builds the
// fixture and inserts its rows once; the tests then only read them, so a changed row shifts
// expected values in several tests. Tests fed by addRouteRows run once per database route, through
// the connection that connection() opens on demand. The others use the plain SQLite connection
// named here, or need no database. cleanup puts the clock and the driver script back after each
// test row, and cleanupTestCase closes the routes before the fixture goes.
const char *const kConnection = "tst_trafficrun";

qint64 day(int y, int m, int d)
{
    return DayNumber::fromDate(QDate(y, m, d));
}

// Monday 03.12.2001 .. Sunday 09.12.2001 without Sunday, company 1.
ReportChoices week()
{
    // Index 6 of excluded is Sunday, so index 0 is Monday, and six counted days remain. complete()
    // comes last so that it works on the finished dates. The 12:00 does not cut the last day
    // short: figuresOfTheSelection expects the Saturday call at 23:50 to count.
    ReportChoices c;
    c.firstDay = day(2001, 12, 3);
    c.lastDay = day(2001, 12, 9);
    c.excluded[6] = true;
    c.companyKey = qlonglong(1);
    c.timeOfDay = QTime(12, 0);
    ReportRun::complete(&c);
    return c;
}

// The tolerance is absolute. It absorbs rounding but not a wrong second: one second in an hour,
// averaged over six days, is 1/3600/6 = 4.6e-5 E, far above 5e-7. A NaN on either side compares
// false and so fails the check.
bool near(double a, double b)
{
    return std::fabs(a - b) < 5e-7;
}

// A macro and not a function, because QVERIFY2 returns from the function it stands in and must
// leave the test itself. The argument actual is expanded more than once, so it must have no side
// effects. 17 digits are enough to tell any two doubles apart in the message.
#define COMPARE_ERLANGS(actual, expected)                                                                    \
    QVERIFY2(near((actual), (expected)),                                                                     \
             qPrintable(QStringLiteral("%1 is %2, not %3").arg(#actual).arg(actual, 0, 'g', 17).arg(expected)))

} // namespace

class tst_TrafficRun : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void sameConditionsAsTheReport_data();
    void sameConditionsAsTheReport();
    // The route rows serve as the data table, so the same expected figures must come out of each
    // route.
    void figuresOfTheSelection_data() { addRouteRows(); }
    void figuresOfTheSelection();
    void trunkFilter_data() { addRouteRows(); }
    void trunkFilter();
    void notANumber_data();
    void notANumber();
    void earlierPeriods_data() { addRouteRows(); }
    void earlierPeriods();
    void lossTarget();
    void noConnection();

private:
    // A row of v_ats_2; a null duration or trunk as a null QVariant.
    void add(const QString &start, const QVariant &inp, const QVariant &outp, const QVariant &trunk,
             qint64 company = 1, qint64 inpCalls = 1, qint64 outpCalls = 0);
    // The fixture through the route of the running row, opened at its first use.
    QString connection();
    // Owns the database file that the connections point to, so it is reset only after they are
    // closed.
    std::unique_ptr<FixtureDb> m_fx;
    // Names already handed to openRoute, so that a route is opened once and cleanupTestCase knows
    // what to close.
    QStringList m_opened;
};

QString tst_TrafficRun::connection()
{
    const Route r = currentRoute();
    const QString name = QStringLiteral("tst_trafficrun-%1").arg(QLatin1String(routeName(r)));
    if (!m_opened.contains(name)) {
        QString why;
        // A failure only warns here, since a function returning a QString cannot use QVERIFY. The
        // name is recorded all the same, so a failing route is not tried again for each test; the
        // test then fails on its own check of the outcome.
        if (!openRoute(r, m_fx->path(), name, &why))
            qWarning("%s: %s", routeName(r), qPrintable(why));
        m_opened << name;
    }
    return name;
}

void tst_TrafficRun::initTestCase()
{
    Clock::set(QDateTime(QDate(2026, 12, 20), QTime(10, 15, 30)));
    m_fx = std::make_unique<FixtureDb>();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QLatin1String(kConnection));
    db.setDatabaseName(m_fx->path());
    QVERIFY(db.open());
    // The driver hands out its native handle inside a QVariant, which holds a sqlite3 pointer;
    // constData() points at that pointer, hence the cast to a pointer to a pointer. SQLite
    // functions belong to one connection, so they are registered on this one after open().
    const QVariant handle = db.driver()->handle();
    QString error;
    QVERIFY2(SqliteFunctions::registerAll(*static_cast<sqlite3 *const *>(handle.constData()), &error),
             qPrintable(error));

    // Both durations count towards a call's length: the row at 10:30 with 600 + 600 lasts 1200 s.
    // Some rows lie just outside the selection (Sunday, company 2, the days before and after) to
    // show that the limits hold. notANumber expects exactly 12 rows.
    add("2001-12-03 10:00:00", 1800, 0, 10);                     // [10:00, 10:30)
    add("2001-12-03 10:15:00", QVariant(), 1800, 10);            // [10:15, 10:45), null inp
    add("2001-12-03 10:30:00", 600, 600, 20);                    // [10:30, 10:50): a ends first
    add("2001-12-05 23:30:00", 3600, QVariant(), QVariant());    // Wed 23 h and Thu 0 h, no trunk
    add("2001-12-08 23:50:00", 1200, 0, 10);                     // Sat 23 h; Sunday is excluded
    add("2001-12-04 12:00:00", QVariant(), QVariant(), 10, 1, 2); // no time, two calls
    add("2001-12-09 10:00:00", 3600, 0, 10);                     // Sunday: not selected
    add("2001-12-03 10:20:00", 3600, 0, 10, 2);                  // another company
    add("2001-12-02 23:30:00", 3600, 0, 10);                     // before the period
    add("2001-12-10 00:10:00", 600, 0, 10);                      // after it
    add("2001-11-05 10:00:00", 1800, 0, 10);                     // 4 weeks earlier, Monday
    add("2000-12-09 14:00:00", 600, 0, 20);                      // 52 weeks earlier, Saturday
}

void tst_TrafficRun::cleanupTestCase()
{
    for (const QString &name : std::as_const(m_opened))
        closeRoute(name);
    // The handle is a temporary that is gone at the end of the statement, as removeDatabase wants
    // no QSqlDatabase object still using the connection. The false keeps the lookup from opening
    // it again.
    QSqlDatabase::database(QLatin1String(kConnection), false).close();
    QSqlDatabase::removeDatabase(QLatin1String(kConnection));
    m_fx.reset();
    Clock::set(QDateTime());
}

void tst_TrafficRun::cleanup()
{
    OracleShapedDriver::script().reset();
    // The same moment as in initTestCase, so a test that moved the clock cannot affect the next
    // one.
    Clock::set(QDateTime(QDate(2026, 12, 20), QTime(10, 15, 30)));
}

void tst_TrafficRun::add(const QString &start, const QVariant &inp, const QVariant &outp, const QVariant &trunk,
                         qint64 company, qint64 inpCalls, qint64 outpCalls)
{
    QSqlDatabase db = QSqlDatabase::database(QStringLiteral("fixture-writer"));
    // A plain QVariant() carries no type. This replaces it with a null of the column's type,
    // double for the durations and qlonglong for the trunk, and passes other values through
    // unchanged.
    const auto typed = [](const QVariant &v, QMetaType type) { return v.isNull() ? QVariant(type) : v; };
    FixtureDb::insertCall(db, start, typed(inp, QMetaType::fromType<double>()), typed(outp, QMetaType::fromType<double>()),
                          company, typed(trunk, QMetaType::fromType<qlonglong>()), 100, 555, QStringLiteral("1"),
                          inpCalls, outpCalls);
}

void tst_TrafficRun::sameConditionsAsTheReport_data()
{
    QTest::addColumn<ReportChoices>("choices");
    // The rows build on one another: c keeps the earlier settings, so "all filters" still has the
    // trunk and called number of the row before, and the last row differs from it only in the
    // calling number.
    ReportChoices c = week();
    QTest::newRow("no filters") << c;
    c.kind = ReportChoices::DayByDay;
    c.endOfDay = false;
    c.timeOfDay = QTime(9, 5, 7);
    c.excluded = {true, false, true, false, false, true, true};
    c.trunk = QStringLiteral("0123");
    c.called = QStringLiteral("' OR '1'='1");
    QTest::newRow("day by day, at 09:05:07, four weekdays, trunk and called") << c;
    c.route = QStringLiteral(" 4711 ");
    c.calling = QStringLiteral("89161234567");
    c.companyKey = QVariant();
    QTest::newRow("all filters, no holding") << c;
    c.calling = QStringLiteral("zq");
    QTest::newRow("a bad calling number") << c;
}

// The selection is the report's: the same condition lines, binds and bind error.
void tst_TrafficRun::sameConditionsAsTheReport()
{
    QFETCH(ReportChoices, choices);
    // The rows of every weekday from the day before: the analysis counts their part in the
    // counted time.
    ReportChoices selection = choices;
    // The statement under test reads one day more than the chosen period, for calls that began
    // before midnight and run into it, and has no weekday condition. The report is built from
    // choices widened in the same way, so that the two can be compared line by line.
    selection.firstDay -= 1;
    selection.excluded = {};
    const Statement report = StatementBuilder::build(selection);
    const Statement traffic = TrafficRun::statement(choices);
    const qsizetype from = report.lines.indexOf(QStringLiteral("FROM v_ats_2"));
    // The GROUP BY column depends on the kind of report, so both are accepted. The lines strictly
    // between FROM and GROUP BY are the conditions.
    const qsizetype to = report.lines.indexOf(QRegularExpression(QStringLiteral("GROUP BY (hon|cdate)")));
    QVERIFY(from > 0 && to > from);
    QCOMPARE(traffic.lines.mid(0, 2),
             (QStringList{"SELECT start_time, inp, outp, trunk_number, InpCalls, OutpCalls", "FROM v_ats_2"}));
    // Two head lines and the ORDER BY line are not conditions, hence size - 3 lines from index 2.
    QCOMPARE(traffic.lines.mid(2, traffic.lines.size() - 3), report.lines.mid(from + 1, to - from - 1));
    QCOMPARE(traffic.lines.last(), QStringLiteral("ORDER BY start_time"));
    QCOMPARE(traffic.binds.size(), report.binds.size());
    for (qsizetype i = 0; i < report.binds.size(); ++i) {
        QCOMPARE(traffic.binds.at(i).name, report.binds.at(i).name);
        QCOMPARE(traffic.binds.at(i).value, report.binds.at(i).value);
    }
    QCOMPARE(traffic.bindError, report.bindError);
    // Filter texts must travel as binds and not turn up in the SQL. They are compared trimmed, so
    // that " 4711 " is also found if only its digits were pasted in.
    for (const QString &text : {choices.trunk, choices.route, choices.calling, choices.called}) {
        if (!text.trimmed().isEmpty())
            QVERIFY(!traffic.text().contains(text.trimmed()));
    }
}

// The week of the fixture, computed by hand (seconds per day-hour, N = 6):
// Mon 0 h: 1800 of the Sunday call before the period; Mon 10 h: 1800 + 1800 + 1200 = 4800;
// Wed 23 h: 1800; Thu 0 h: 1800; Sat 23 h: 600 (its Sunday part and the Sunday call fall
// on the excluded day).
void tst_TrafficRun::figuresOfTheSelection()
{
    TrafficRun::Options o;
    // Trunk 10 has channels and calls, trunk 30 has channels but no calls, and trunk 20 has calls
    // but no channels.
    o.channels = {{10, 2}, {30, 5}};
    const TrafficRun::Outcome out = TrafficRun::run(connection(), week(), o);
    QVERIFY2(out.ran, qPrintable(out.error.text()));
    const TrafficResult &r = out.result;
    QCOMPARE(r.days, qint64(6));
    for (int h = 0; h < 24; ++h) {
        // 23 h holds 1800 s from Wednesday and 600 s from Saturday, 2400 in all; 0 h holds 1800 s
        // each from Monday and Thursday, so 3600/3600/6 = 1/6.
        const double expected = h == 10 ? 4800 / 3600.0 / 6 : h == 23 ? 2400 / 3600.0 / 6 : h == 0 ? 1.0 / 6 : 0;
        COMPARE_ERLANGS(r.hours[size_t(h)], expected);
    }
    QCOMPARE(r.busyHour, std::optional<int>(10));
    COMPARE_ERLANGS(r.busyHourErlangs, 4800 / 3600.0 / 6);
    // Daily peaks 4/3, 0, 0.5, 0.5, 0, 1/6.
    COMPARE_ERLANGS(r.adph, 2.5 / 6);
    QVERIFY(r.highLoad.has_value());
    COMPARE_ERLANGS(*r.highLoad, 0.5);
    QVERIFY(!r.normalLoad.has_value());
    // The 10:00 call ends at 10:30, just as the third begins. Ends count before starts, so the
    // peak stays 2 and is first reached at 10:15.
    QCOMPARE(r.peakSimultaneous, qint64(2));
    QCOMPARE(*r.peakAt, QDateTime(QDate(2001, 12, 3), QTime(10, 15)));
    // Set by the fixture row that stands for two calls: such a record cannot be counted as one
    // call.
    QVERIFY(r.recordsNotCalls);
    QCOMPARE(r.lossTarget, 0.01);

    // Trunk 30 carried nothing; the settings list it.
    QCOMPARE(r.trunks.size(), 4);
    const TrunkTraffic &t10 = r.trunks[0];
    QCOMPARE(t10.trunk, std::optional<qint64>(10));
    COMPARE_ERLANGS(t10.busyHourErlangs, 1.0 / 6);
    // Its daily peaks are Monday 10 h with 1800 + 1800 s = 1 E and Saturday 23 h with 600 s = 1/6
    // E; the other four days add 0.
    COMPARE_ERLANGS(t10.adph, (1 + 1.0 / 6) / 6);
    QCOMPARE(t10.peakSimultaneous, qint64(2));
    QCOMPARE(t10.channels, std::optional<int>(2));
    // 1/6 E on 2 channels is 1/12 of their capacity, about 8.3 %.
    COMPARE_ERLANGS(*t10.utilisationPercent, 100.0 / 12);
    const TrunkTraffic &t20 = r.trunks[1];
    QCOMPARE(t20.trunk, std::optional<qint64>(20));
    COMPARE_ERLANGS(t20.busyHourErlangs, 1200 / 3600.0 / 6);
    QCOMPARE(t20.peakSimultaneous, qint64(1));
    QVERIFY(!t20.channels);
    const TrunkTraffic &t30 = r.trunks[2];
    QCOMPARE(t30.trunk, std::optional<qint64>(30));
    QCOMPARE(t30.channels, std::optional<int>(5));
    QVERIFY(!t30.busyHour && t30.peakSimultaneous == 0);
    // Calls without a trunk form an entry of their own, placed after the numbered ones.
    const TrunkTraffic &none = r.trunks[3];
    QVERIFY(!none.trunk);
    QCOMPARE(none.busyHour, std::optional<int>(0)); // 0 h and 23 h tie
    COMPARE_ERLANGS(none.busyHourErlangs, 0.5 / 6);
    COMPARE_ERLANGS(none.adph, 1.0 / 6);
    QCOMPARE(*none.peakAt, QDateTime(QDate(2001, 12, 5), QTime(23, 30)));
}

void tst_TrafficRun::trunkFilter()
{
    ReportChoices c = week();
    // The leading blank and zero must not matter: the filter has to find trunk 20 as a number.
    c.trunk = QStringLiteral(" 020");
    const TrafficRun::Outcome out = TrafficRun::run(connection(), c, {});
    QVERIFY2(out.ran, qPrintable(out.error.text()));
    QCOMPARE(out.result.trunks.size(), 1);
    QCOMPARE(out.result.trunks[0].trunk, std::optional<qint64>(20));
    COMPARE_ERLANGS(out.result.busyHourErlangs, 1200 / 3600.0 / 6);
    // The record of two calls is on trunk 10, so the filter leaves it out.
    QVERIFY(!out.result.recordsNotCalls);
}

void tst_TrafficRun::notANumber_data()
{
    QTest::addColumn<QString>("trunk");
    QTest::addColumn<QString>("route");
    QTest::addColumn<QString>("box");
    QTest::newRow("trunk") << "12a" << "" << "По транку";
    QTest::newRow("route") << "" << "1; DROP TABLE v_ats_2" << "По роутингу";
}

// A filter that is no number stops the run before the database sees anything.
void tst_TrafficRun::notANumber()
{
    QFETCH(QString, trunk);
    QFETCH(QString, route);
    QFETCH(QString, box);
    ReportChoices c = week();
    c.trunk = trunk;
    c.route = route;
    const TrafficRun::Outcome out = TrafficRun::run(QLatin1String(kConnection), c, {});
    QVERIFY(!out.ran);
    QCOMPARE(out.error.message, StatementBuilder::build(c).bindError);
    QVERIFY2(out.error.message.contains(box), qPrintable(out.error.message));
    // Counting the rows afterwards shows that the table still exists and is complete, which
    // matters for the route text with DROP TABLE in it.
    QSqlQuery q(QSqlDatabase::database(QLatin1String(kConnection)));
    QVERIFY(q.exec(QStringLiteral("SELECT count(*) FROM v_ats_2")) && q.next());
    QCOMPARE(q.value(0).toInt(), 12);
}

void tst_TrafficRun::earlierPeriods()
{
    const ReportChoices now = week();
    const ReportChoices four = TrafficRun::earlier(now, 4);
    QCOMPARE(DayNumber::toDate(four.firstDay), QDate(2001, 11, 5));
    QCOMPARE(DayNumber::toDate(four.lastDay), QDate(2001, 11, 11));
    // 52 weeks are 364 days, not a calendar year, so 03.12.2001 becomes 04.12.2000 and the
    // weekdays, and with them the excluded days, stay aligned.
    const ReportChoices year = TrafficRun::earlier(now, 52);
    QCOMPARE(DayNumber::toDate(year.firstDay), QDate(2000, 12, 4));
    QCOMPARE(DayNumber::toDate(year.firstDay).dayOfWeek(), 1);
    QCOMPARE(DayNumber::toDate(year.lastDay), QDate(2000, 12, 10));

    const TrafficRun::Outcome a = TrafficRun::run(connection(), four, {});
    QVERIFY2(a.ran, qPrintable(a.error.text()));
    QCOMPARE(a.result.days, qint64(6));
    COMPARE_ERLANGS(a.result.hours[10], 0.5 / 6);
    QCOMPARE(*a.result.peakAt, QDateTime(QDate(2001, 11, 5), QTime(10, 0)));
    const TrafficRun::Outcome b = TrafficRun::run(connection(), year, {});
    QVERIFY2(b.ran, qPrintable(b.error.text()));
    COMPARE_ERLANGS(b.result.hours[14], 600 / 3600.0 / 6);
    // Only the Saturday call on trunk 20 falls into that week.
    QCOMPARE(b.result.trunks.size(), 1);

    // A period up to now runs to the time of day; the same period 4 weeks earlier ends at
    // the same clock time of its last day, so that both count the same hours.
    ReportChoices today;
    today.firstDay = DayNumber::fromDate(Clock::today()) - 6;
    today.lastDay = DayNumber::fromDate(Clock::today());
    // The last day is the clock's today, so complete() leaves endOfDay false and the period stops
    // at 10:15:30.
    ReportRun::complete(&today);
    QVERIFY(!today.endOfDay);
    const ReportChoices before = TrafficRun::earlier(today, 4);
    QVERIFY(!before.endOfDay);
    QCOMPARE(before.timeOfDay, QTime(10, 15, 30));
    QCOMPARE(before.dayCount, today.dayCount);
    QCOMPARE(before.excluded, today.excluded);
    const TrafficRun::Outcome c = TrafficRun::run(connection(), before, {});
    QVERIFY2(c.ran, qPrintable(c.error.text()));
    QCOMPARE(c.result.end, QDateTime(QDate(2026, 11, 22), QTime(10, 15, 30)));
    const TrafficRun::Outcome d = TrafficRun::run(connection(), today, {});
    QVERIFY2(d.ran, qPrintable(d.error.text()));
    QCOMPARE(d.result.end, QDateTime(QDate(2026, 12, 20), QTime(10, 15, 30)));
    QCOMPARE(c.result.days, d.result.days);
}

void tst_TrafficRun::lossTarget()
{
    TrafficRun::Options o;
    o.lossTarget = 0.2;
    const TrafficRun::Outcome out = TrafficRun::run(QLatin1String(kConnection), week(), o);
    QVERIFY2(out.ran, qPrintable(out.error.text()));
    QCOMPARE(out.result.lossTarget, 0.2);
    // 2/9 E: B(2/9, 1) = 2/11 ≤ 0.2.
    QCOMPARE(out.result.linesNeededBusyHour, 1);
    // Both ends of the range are refused as well as values beyond it. NaN needs its own case,
    // because every ordered comparison with it is false and a plain range test can let it through.
    for (const double bad : {0.0, 1.0, -0.5, std::nan("")}) {
        o.lossTarget = bad;
        const TrafficRun::Outcome refused = TrafficRun::run(QLatin1String(kConnection), week(), o);
        QVERIFY(!refused.ran);
        QVERIFY(!refused.error.message.isEmpty());
    }
}

void tst_TrafficRun::noConnection()
{
    // The name was never registered with QSqlDatabase; the run must report that as an error in its
    // outcome.
    const TrafficRun::Outcome out = TrafficRun::run(QStringLiteral("no such connection"), week(), {});
    QVERIFY(!out.ran);
    QCOMPARE(out.error.message, QStringLiteral("Нет соединения с базой данных"));
}

// The guiless main creates a QCoreApplication, so no display is needed. The moc output is included
// below because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(tst_TrafficRun)
#include "tst_trafficrun.moc"
