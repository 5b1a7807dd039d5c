// SPDX-License-Identifier: GPL-3.0-or-later
// The capacity forecast: the months it takes, its line, the exhaust months, worked out by hand.
#include "../common/DriverRoutes.h"
#include "../common/FixtureDb.h"
#include "report/Clock.h"
#include "report/DayNumber.h"
#include "report/ReportRun.h"
#include "report/traffic/ErlangB.h"
#include "report/traffic/ForecastOutput.h"
#include "report/traffic/TrafficAnalysis.h"
#include "report/traffic/TrafficForecast.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <cmath>

namespace {

bool near(double a, double b)
{
    return std::fabs(a - b) < 1e-9;
}

#define COMPARE_ERLANGS(actual, expected)                                                                    \
    QVERIFY2(near((actual), (expected)),                                                                     \
             qPrintable(QStringLiteral("%1 is %2, not %3").arg(#actual).arg(double(actual), 0, 'g', 17).arg(double(expected), 0, 'g', 17)))

ReportChoices company1()
{
    ReportChoices c;
    c.companyKey = qlonglong(1);
    return c;
}

QVector<double> erlangsOf(const QVector<TrafficForecast::Month> &months)
{
    QVector<double> v;
    for (const TrafficForecast::Month &m : months)
        v << m.busyHourErlangs;
    return v;
}

const TrafficForecast::Trunk *trunkOf(const TrafficForecast::Result &r, std::optional<qint64> number)
{
    for (const TrafficForecast::Trunk &t : r.trunks) {
        if (t.trunk == number)
            return &t;
    }
    return nullptr;
}

// Dec 2025 … Feb 2026, each day: month m (0, 1, 2) has m + 1 hour-long calls from 10:00 on
// trunk 5, one from 15:00 on trunk 6 and one from 03:00 without a trunk. Busy-hour traffic:
// all calls and trunk 5 m + 1 E, trunk 6 and the rows without a trunk 1 E.
class GrowingMonths
{
public:
    GrowingMonths() : choices(TrafficForecast::months(company1(), 3, QDate(2026, 3, 15))), analysis(choices)
    {
        const QDate first(2025, 12, 1);
        for (QDate d = first; d <= QDate(2026, 2, 28); d = d.addDays(1)) {
            const qint64 day = DayNumber::fromDate(d);
            const int m = (d.year() - first.year()) * 12 + d.month() - first.month();
            analysis.add(day, 3 * 3600, 3600, std::nullopt, 1);
            for (int k = 0; k <= m; ++k)
                analysis.add(day, 10 * 3600, 3600, qint64(5), 1);
            analysis.add(day, 15 * 3600, 3600, qint64(6), 1);
        }
    }
    ReportChoices choices;
    TrafficAnalysis analysis;
};

} // namespace

class tst_TrafficForecast : public QObject
{
    Q_OBJECT
private slots:
    void cleanupTestCase() { Clock::set(QDateTime()); }

    void fitOfKnownLines_data();
    void fitOfKnownLines();
    void monthsBeforeToday_data();
    void monthsBeforeToday();
    void linearGrowth();
    void exhaustMonths_data();
    void exhaustMonths();
    void lineNotRising();
    void channelLimit();
    void json();
    void overTheDatabase_data() { addRouteRows(); }
    void overTheDatabase();
};

void tst_TrafficForecast::fitOfKnownLines_data()
{
    QTest::addColumn<QVector<double>>("values");
    QTest::addColumn<double>("slope");
    QTest::addColumn<double>("intercept");
    QTest::newRow("rising by 1 from 1") << QVector<double>{1, 2, 3} << 1.0 << 1.0;
    QTest::newRow("falling by 2 from 5") << QVector<double>{5, 3, 1, -1} << -2.0 << 5.0;
    QTest::newRow("flat") << QVector<double>{4, 4, 4, 4, 4} << 0.0 << 4.0;
    // Mean 2 at index 1; Σ dx·dy = 1, Σ dx² = 2.
    QTest::newRow("scattered") << QVector<double>{1, 3, 2} << 0.5 << 1.5;
    // 0.25 per month from 10, 120 months: the centring keeps the digits.
    QVector<double> long_;
    for (int i = 0; i < 120; ++i)
        long_ << 10 + 0.25 * i;
    QTest::newRow("120 months") << long_ << 0.25 << 10.0;
    QTest::newRow("one value") << QVector<double>{7} << 0.0 << 7.0;
    QTest::newRow("none") << QVector<double>{} << 0.0 << 0.0;
}

void tst_TrafficForecast::fitOfKnownLines()
{
    QFETCH(QVector<double>, values);
    QFETCH(double, slope);
    QFETCH(double, intercept);
    const TrafficForecast::Fit f = TrafficForecast::fit(values);
    COMPARE_ERLANGS(f.slope, slope);
    COMPARE_ERLANGS(f.intercept, intercept);
}

void tst_TrafficForecast::monthsBeforeToday_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<int>("n");
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    QTest::newRow("mid-March, 3") << QDate(2026, 3, 15) << 3 << QDate(2025, 12, 1) << QDate(2026, 2, 28);
    QTest::newRow("the 1st of March: February is over") << QDate(2026, 3, 1) << 3 << QDate(2025, 12, 1)
                                                        << QDate(2026, 2, 28);
    QTest::newRow("the 1st of January, 12") << QDate(2026, 1, 1) << 12 << QDate(2025, 1, 1) << QDate(2025, 12, 31);
    QTest::newRow("the 31st of January") << QDate(2026, 1, 31) << 3 << QDate(2025, 10, 1) << QDate(2025, 12, 31);
    QTest::newRow("a leap February") << QDate(2024, 3, 31) << 4 << QDate(2023, 11, 1) << QDate(2024, 2, 29);
    QTest::newRow("120 months") << QDate(2026, 12, 20) << 120 << QDate(2016, 12, 1) << QDate(2026, 11, 30);
}

// The months end with the last one before today's, each counted to 24:00 of its last day.
void tst_TrafficForecast::monthsBeforeToday()
{
    QFETCH(QDate, today);
    QFETCH(int, n);
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    Clock::set(QDateTime(today, QTime(9, 30)));
    ReportChoices given = company1();
    given.firstDay = DayNumber::fromDate(today);
    given.lastDay = given.firstDay;
    given.trunk = QStringLiteral("5");
    given.excluded[6] = true;
    const ReportChoices c = TrafficForecast::months(given, n, today);
    QCOMPARE(DayNumber::toDate(c.firstDay), first);
    QCOMPARE(DayNumber::toDate(c.lastDay), last);
    QVERIFY(c.endOfDay);
    QCOMPARE(TrafficAnalysis::endSecond(c), 86400);
    // The other choices stay.
    QCOMPARE(c.trunk, QStringLiteral("5"));
    QCOMPARE(c.excluded, given.excluded);
    QCOMPARE(c.companyKey, given.companyKey);
}

void tst_TrafficForecast::linearGrowth()
{
    const GrowingMonths g;
    const TrafficForecast::Result r = TrafficForecast::compute(g.analysis, g.choices, 0.01, {{5, 10}, {7, 4}});
    QCOMPARE(r.lossTarget, 0.01);
    QCOMPARE(r.months.size(), 3);
    QCOMPARE(r.months.at(0).first, QDate(2025, 12, 1));
    QCOMPARE(r.months.at(2).first, QDate(2026, 2, 1));
    QCOMPARE(erlangsOf(r.months), (QVector<double>{1, 2, 3}));
    COMPARE_ERLANGS(r.fit.slope, 1);
    COMPARE_ERLANGS(r.fit.intercept, 1);

    // Ascending trunk number, the [trunks] trunk without traffic with zeros, the rows
    // without a trunk last.
    QCOMPARE(r.trunks.size(), 4);
    QCOMPARE(r.trunks.at(0).trunk, std::optional<qint64>(5));
    QCOMPARE(r.trunks.at(1).trunk, std::optional<qint64>(6));
    QCOMPARE(r.trunks.at(2).trunk, std::optional<qint64>(7));
    QCOMPARE(r.trunks.at(3).trunk, std::optional<qint64>());
    const TrafficForecast::Trunk &t5 = r.trunks.at(0);
    QCOMPARE(t5.channels, std::optional<int>(10));
    QCOMPARE(erlangsOf(t5.months), (QVector<double>{1, 2, 3}));
    COMPARE_ERLANGS(t5.fit.slope, 1);
    COMPARE_ERLANGS(t5.fit.intercept, 1);
    // The line gives 4 E at index 3 (10 lines at 1 %) and 5 E at index 4 (11 lines).
    QCOMPARE(ErlangB::linesNeeded(4, 0.01), 10);
    QCOMPARE(ErlangB::linesNeeded(5, 0.01), 11);
    QCOMPARE(t5.exhaustMonth, QStringLiteral("2026-04"));
    const TrafficForecast::Trunk &t6 = r.trunks.at(1);
    QCOMPARE(t6.channels, std::optional<int>());
    QCOMPARE(erlangsOf(t6.months), (QVector<double>{1, 1, 1}));
    COMPARE_ERLANGS(t6.fit.slope, 0);
    QVERIFY(t6.exhaustMonth.isEmpty()); // no channels
    const TrafficForecast::Trunk &t7 = r.trunks.at(2);
    QCOMPARE(t7.channels, std::optional<int>(4));
    QCOMPARE(erlangsOf(t7.months), (QVector<double>{0, 0, 0}));
    QCOMPARE(t7.months.at(1).first, QDate(2026, 1, 1));
    QVERIFY(t7.exhaustMonth.isEmpty());
    QCOMPARE(erlangsOf(r.trunks.at(3).months), (QVector<double>{1, 1, 1}));

    // The window's and the page's trunk table.
    const QVector<QStringList> rows = ForecastOutput::trunkRows(r);
    QCOMPARE(rows.size(), 4);
    QCOMPARE(rows.at(0), (QStringList{"5", "10", "3,00", "1,0000", "2026-04"}));
    QCOMPARE(rows.at(1), (QStringList{"6", "—", "1,00", "0,0000", "—"}));
    QCOMPARE(rows.at(2), (QStringList{"7", "4", "0,00", "0,0000", "не в ближайшие 36 мес."}));
    QCOMPARE(rows.at(3).at(0), QStringLiteral("без номера"));
}

void tst_TrafficForecast::exhaustMonths_data()
{
    QTest::addColumn<qint64>("trunk");
    QTest::addColumn<int>("channels");
    QTest::addColumn<QString>("exhaust");
    // Trunk 5 carries 1, 2, 3 E, trunk 6 1 E each month.
    QTest::newRow("the first projected month") << qint64(5) << 8 << "2026-03"; // 3 E: 8 lines, 4 E: 10
    QTest::newRow("a later month") << qint64(5) << 10 << "2026-04";
    QTest::newRow("already short") << qint64(5) << 7 << "now";                  // 3 E needs 8
    QTest::newRow("short and flat") << qint64(6) << 4 << "now";                 // 1 E needs 5
    QTest::newRow("flat within its channels") << qint64(6) << 5 << QString();
    // 60 lines take 46.9 E at 1 %; the last projected month (index 38) gives 39 E.
    QTest::newRow("beyond 36 months") << qint64(5) << 60 << QString();
    // 38 E (index 37) needs 51 lines, 39 E (index 38) 52: the last month of the horizon.
    QTest::newRow("the last projected month") << qint64(5) << 51 << "2029-02";
    // 39 E fits 52 lines, 40 E (index 39) would need 53: a month after the horizon.
    QTest::newRow("just after the horizon") << qint64(5) << 52 << QString();
}

void tst_TrafficForecast::exhaustMonths()
{
    QFETCH(qint64, trunk);
    QFETCH(int, channels);
    QFETCH(QString, exhaust);
    const GrowingMonths g;
    const TrafficForecast::Result r = TrafficForecast::compute(g.analysis, g.choices, 0.01, {{trunk, channels}});
    const TrafficForecast::Trunk *t = trunkOf(r, trunk);
    QVERIFY(t);
    QCOMPARE(t->channels, std::optional<int>(channels));
    QCOMPARE(t->exhaustMonth, exhaust);
}

// 1, 5, 1 E: a flat line at 7/3 E, above the last month. 1 E fits 5 channels at 1 %, 7/3 E
// needs 7: no exhaust month while the line does not rise.
void tst_TrafficForecast::lineNotRising()
{
    const ReportChoices c = TrafficForecast::months(company1(), 3, QDate(2026, 3, 15));
    TrafficAnalysis a(c);
    for (QDate d(2025, 12, 1); d <= QDate(2026, 2, 28); d = d.addDays(1)) {
        for (int k = 0; k < (d.month() == 1 ? 5 : 1); ++k)
            a.add(DayNumber::fromDate(d), 12 * 3600, 3600, qint64(8), 1);
    }
    const TrafficForecast::Result r = TrafficForecast::compute(a, c, 0.01, {{8, 5}});
    QCOMPARE(r.trunks.size(), 1);
    QCOMPARE(erlangsOf(r.trunks.at(0).months), (QVector<double>{1, 5, 1}));
    COMPARE_ERLANGS(r.trunks.at(0).fit.slope, 0);
    COMPARE_ERLANGS(r.trunks.at(0).fit.intercept, 7 / 3.0);
    QCOMPARE(ErlangB::linesNeeded(1, 0.01), 5);
    QCOMPARE(ErlangB::linesNeeded(7 / 3.0, 0.01), 7);
    QVERIFY(r.trunks.at(0).exhaustMonth.isEmpty());
}

// The most traffic n channels carry within the target: B(A, n) at it, just above it.
void tst_TrafficForecast::channelLimit()
{
    for (const auto &[n, target] : {std::pair{10, 0.01}, std::pair{30, 0.01}, std::pair{1, 0.5}, std::pair{5, 1e-6}}) {
        const double a = TrafficForecast::channelLimit(n, target);
        QVERIFY2(ErlangB::loss(a, n) <= target && ErlangB::loss(a * (1 + 1e-6), n) > target,
                 qPrintable(QStringLiteral("%1 channels, %2: %3").arg(n).arg(target).arg(a)));
    }
    // 10 channels carry 4.46 E at 1 % (the published table).
    QCOMPARE(std::round(TrafficForecast::channelLimit(10, 0.01) * 100) / 100, 4.46);
    QCOMPARE(TrafficForecast::channelLimit(0, 0.01), 0.0);
}

void tst_TrafficForecast::json()
{
    const GrowingMonths g;
    ReportChoices c = g.choices;
    c.excluded[5] = true;
    c.called = QStringLiteral("123");
    const TrafficForecast::Result r = TrafficForecast::compute(g.analysis, g.choices, 0.005, {{5, 10}});
    const QJsonObject o = QJsonDocument::fromJson(ForecastOutput::json(r, c, QStringLiteral("ООО «Связь»"))).object();
    QCOMPARE(o.value("period").toObject(),
             (QJsonObject{{"from", "01.12.2025"}, {"to", "28.02.2026"}, {"end", "01.03.2026 00:00:00"}}));
    QCOMPARE(o.value("choices").toObject(),
             (QJsonObject{{"company", "ООО «Связь»"},
                          {"trunk", QJsonValue()},
                          {"route", QJsonValue()},
                          {"calling", QJsonValue()},
                          {"called", "123"},
                          {"excluded", QJsonArray{"sat"}}}));
    QCOMPARE(o.value("loss_target").toDouble(), 0.005);
    const QJsonObject f = o.value("forecast").toObject();
    QCOMPARE(f.value("months").toArray().at(2).toObject(),
             (QJsonObject{{"month", "2026-02"}, {"busy_hour_erlangs", 3}}));
    QCOMPARE(f.value("slope_erlangs_per_month").toDouble(), 1.0);
    QCOMPARE(f.value("intercept_erlangs").toDouble(), 1.0);
    const QJsonArray trunks = f.value("trunks").toArray();
    QCOMPARE(trunks.size(), 3);
    const QJsonObject t5 = trunks.at(0).toObject();
    QCOMPARE(t5.value("trunk").toInteger(), 5);
    QCOMPARE(t5.value("channels").toInt(), 10);
    QCOMPARE(t5.value("months").toArray().size(), 3);
    QCOMPARE(t5.value("slope_erlangs_per_month").toDouble(), 1.0);
    // At 0.5 %, 3 E needs 9 lines and 4 E 11.
    QCOMPARE(t5.value("exhaust_month").toString(), QStringLiteral("2026-03"));
    QVERIFY(trunks.at(1).toObject().value("exhaust_month").isNull()); // trunk 6, no channels
    QVERIFY(trunks.at(2).toObject().value("trunk").isNull());
    QVERIFY(trunks.at(2).toObject().value("channels").isNull());
}

// One statement over the months on each route: rows of the day before, another company
// and the month after stay out; each month's busy hour is its mean over its days.
void tst_TrafficForecast::overTheDatabase()
{
    Clock::set(QDateTime(QDate(2026, 3, 15), QTime(10, 15, 30)));
    FixtureDb fx;
    QSqlDatabase w = QSqlDatabase::database(QStringLiteral("fixture-writer"));
    const auto add = [&](const char *start, int seconds, qint64 company, const QVariant &trunk) {
        FixtureDb::insertCall(w, QLatin1String(start), seconds, 0, company, trunk, 100, 555, QStringLiteral("1"));
    };
    // December (31 days): one hour at 10:00 on trunk 5; January (31): two at once; February
    // (28): three at once.
    add("2025-12-10 10:00:00", 3600, 1, 5);
    add("2026-01-10 10:00:00", 3600, 1, 5);
    add("2026-01-10 10:00:00", 3600, 1, 5);
    for (int k = 0; k < 3; ++k)
        add("2026-02-10 10:00:00", 3600, 1, 5);
    // The day before: its half hour after midnight counts in December's hour 0, below hour 10.
    add("2025-11-30 23:30:00", 3600, 1, 5);
    add("2026-02-10 10:00:00", 3600, 2, 5);     // another company
    add("2026-03-02 10:00:00", 36000, 1, 5);    // after the months
    add("2026-01-20 15:00:00", 3600, 1, QVariant(QMetaType::fromType<qlonglong>())); // no trunk
    const QString name = QStringLiteral("tst_trafficforecast-%1").arg(QLatin1String(routeName(currentRoute())));
    QString why;
    if (!openRoute(currentRoute(), fx.path(), name, &why))
        QFAIL(qPrintable(why));
    TrafficRun::Options o;
    o.channels = {{5, 1}, {9, 2}};
    const TrafficForecast::Outcome out =
        TrafficForecast::run(name, TrafficForecast::months(company1(), 3, Clock::today()), o);
    closeRoute(name);
    QVERIFY2(out.ran, qPrintable(out.error.text()));
    const TrafficForecast::Result &r = out.result;
    const QVector<double> expected{1 / 31.0, 2 / 31.0, 3 / 28.0};
    QCOMPARE(r.months.size(), 3);
    for (int i = 0; i < 3; ++i)
        COMPARE_ERLANGS(r.months.at(i).busyHourErlangs, expected.at(i));
    // Three points: slope (y2 − y0) / 2, through the mean at index 1.
    const double slope = (expected[2] - expected[0]) / 2;
    COMPARE_ERLANGS(r.fit.slope, slope);
    COMPARE_ERLANGS(r.fit.intercept, (expected[0] + expected[1] + expected[2]) / 3 - slope);
    QCOMPARE(r.trunks.size(), 3);
    const TrafficForecast::Trunk *t5 = trunkOf(r, 5);
    QVERIFY(t5);
    for (int i = 0; i < 3; ++i)
        COMPARE_ERLANGS(t5->months.at(i).busyHourErlangs, expected.at(i));
    // 3/28 E on one channel: B = 0.097, far above 1 %.
    QCOMPARE(t5->exhaustMonth, QStringLiteral("now"));
    const TrafficForecast::Trunk *t9 = trunkOf(r, 9);
    QVERIFY(t9);
    QCOMPARE(erlangsOf(t9->months), (QVector<double>{0, 0, 0}));
    QVERIFY(t9->exhaustMonth.isEmpty());
    const TrafficForecast::Trunk *none = trunkOf(r, std::nullopt);
    QVERIFY(none);
    COMPARE_ERLANGS(none->months.at(1).busyHourErlangs, 1 / 31.0);
    QCOMPARE(r.trunks.constLast().trunk, std::optional<qint64>());
}

QTEST_GUILESS_MAIN(tst_TrafficForecast)
#include "tst_trafficforecast.moc"
