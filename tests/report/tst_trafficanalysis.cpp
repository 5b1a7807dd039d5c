// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/DayNumber.h"
#include "report/traffic/Dimensioning.h"
#include "report/traffic/ErlangB.h"
#include "report/traffic/TrafficAnalysis.h"
#include "report/traffic/TrafficOutput.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <cmath>

namespace {

// A selected row: start "DD.MM.YYYY HH:MM:SS", seconds, trunk (-1 for none), calls.
struct Row
{
    // Read by at() with a fixed pattern, so day, month and time fields need two digits.
    QString start;
    // May be fractional, zero or negative; the last two occupy no time.
    double seconds;
    qint64 trunk = 10;
    qint64 calls = 1;
};
using Rows = QVector<Row>;
using Weekdays = std::array<bool, 7>;

// Text that does not fit the pattern gives an invalid QDateTime and no error, so a typing slip in
// a table shows only in the figures.
QDateTime at(const QString &text)
{
    return QDateTime::fromString(text, QStringLiteral("dd.MM.yyyy HH:mm:ss"));
}

qint64 dayOf(const QString &text)
{
    return DayNumber::parse(text);
}

// Excluded weekdays from their numbers, 1 Monday .. 7 Sunday.
std::array<bool, 7> excluding(std::initializer_list<int> weekdays)
{
    // The braces start all seven days as false. Weekday w goes to index w - 1, so {6, 7} sets
    // elements 5 and 6; a number outside 1 to 7 would write beyond the array.
    std::array<bool, 7> e{};
    for (const int w : weekdays)
        e[size_t(w - 1)] = true;
    return e;
}

// Takes the route of a whole report: the period is fixed first, then each row is added, then the
// result is asked for with the loss target and the channels per trunk. The defaults are a 1 %
// target, no known channels and a last day counted to its end (86400 s).
TrafficResult analyse(const QString &first, const QString &last, const std::array<bool, 7> &excluded,
                      const Rows &rows, const QMap<qint64, int> &channels = {}, double lossTarget = 0.01,
                      int endSecond = 86400)
{
    TrafficAnalysis a(dayOf(first), dayOf(last), excluded, endSecond);
    for (const Row &r : rows)
        a.add(at(r.start), r.seconds, r.trunk < 0 ? std::nullopt : std::optional<qint64>(r.trunk), r.calls);
    return a.result(lossTarget, channels);
}

// The hours with traffic as "h=erlangs", erlangs to six decimals.
QString profile(const std::array<double, 24> &hours)
{
    // Hours of exactly 0 are dropped, so a day without traffic gives an empty text, and traffic in
    // a wrong hour shows as an extra entry. 1200 s in hour 10 read "10=0.333333".
    QStringList out;
    for (int h = 0; h < 24; ++h) {
        if (hours[size_t(h)] != 0)
            out << QStringLiteral("%1=%2").arg(h).arg(hours[size_t(h)], 0, 'f', 6);
    }
    return out.join(QLatin1Char(' '));
}

// The tolerance is absolute. QCOMPARE on doubles is relative to their size, which does not suit
// figures expected to be 0 or known only to a few decimals.
bool near(double a, double b, double tolerance = 1e-9)
{
    return std::fabs(a - b) <= tolerance;
}

} // namespace

// The macro has to be used outside any namespace, hence after the closing brace above. The alias
// Weekdays is needed too: the comma in std::array<bool, 7> would split the macro's argument in
// two.
Q_DECLARE_METATYPE(Rows)
Q_DECLARE_METATYPE(Weekdays)

class tst_TrafficAnalysis : public QObject
{
    Q_OBJECT
private slots:
    // Each slot with a _data partner runs once per row of that table; the slots without one run
    // once.
    void figures_data();
    void figures();
    void countedTime_data();
    void countedTime();
    void linesE520_data();
    void linesE520();
    void offeredEstimate_data();
    void offeredEstimate();
    void overChannels_data();
    void overChannels();
    void busyHoursOfPart();
    void highAndNormalLoad_data();
    void highAndNormalLoad();
    void perTrunk();
    void recordsNotCalls();
    void erlangB_data();
    void erlangB();
    void linesNeeded_data();
    void linesNeeded();
    void json();
    void csv();
};

void tst_TrafficAnalysis::figures_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::addColumn<Weekdays>("excluded");
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<qint64>("days");
    QTest::addColumn<QString>("hours");
    QTest::addColumn<int>("busyHour"); // -1: none
    QTest::addColumn<double>("busyHourErlangs");
    QTest::addColumn<double>("adph");
    QTest::addColumn<qint64>("peak");
    QTest::addColumn<QString>("peakAt"); // empty: none

    const QString mon = QStringLiteral("03.12.2001"); // a Monday
    const std::array<bool, 7> none{};
    // 600 + 600 s in one hour are 1200 / 3600 = 0.333333 E. The second call starts at 10:05 while
    // the first runs to 10:10, so the peak of 2 is reached at 10:05.
    QTest::newRow("two overlapping calls")
        << mon << mon << none << Rows{{"03.12.2001 10:00:00", 600}, {"03.12.2001 10:05:00", 600}} << qint64(1)
        << "10=0.333333" << 10 << 1200 / 3600.0 << 1200 / 3600.0 << qint64(2) << "03.12.2001 10:05:00";
    // At 10:10 one call ends and the other starts. The end is taken first, so the peak stays 1,
    // and its time is the first moment that count was reached.
    QTest::newRow("back to back: the end leaves first")
        << mon << mon << none << Rows{{"03.12.2001 10:00:00", 600}, {"03.12.2001 10:10:00", 600}} << qint64(1)
        << "10=0.333333" << 10 << 1200 / 3600.0 << 1200 / 3600.0 << qint64(1) << "03.12.2001 10:00:00";
    QTest::newRow("same start") << mon << mon << none
                                << Rows{{"03.12.2001 10:00:00", 60}, {"03.12.2001 10:00:00", 60}} << qint64(1)
                                << "10=0.033333" << 10 << 120 / 3600.0 << 120 / 3600.0 << qint64(2)
                                << "03.12.2001 10:00:00";
    // The call leaves 1800 s in each of two hours. Equal loads go to the earlier hour, so the busy
    // hour is 10 and not 11.
    QTest::newRow("one hour from half past, the tie to the earlier hour")
        << mon << mon << none << Rows{{"03.12.2001 10:30:00", 3600}} << qint64(1) << "10=0.500000 11=0.500000" << 10
        << 0.5 << 0.5 << qint64(1) << "03.12.2001 10:30:00";
    QTest::newRow("busy hour tie of distant hours")
        << mon << mon << none << Rows{{"03.12.2001 09:00:00", 1800}, {"03.12.2001 15:00:00", 1800}} << qint64(1)
        << "9=0.500000 15=0.500000" << 9 << 0.5 << 0.5 << qint64(1) << "03.12.2001 09:00:00";
    // 23:30 + 1 h: half an hour on each day, over N = 2.
    QTest::newRow("across midnight") << mon << "04.12.2001" << none << Rows{{"03.12.2001 23:30:00", 3600}}
                                     << qint64(2) << "0=0.250000 23=0.250000" << 0 << 0.25 << 0.5 << qint64(1)
                                     << "03.12.2001 23:30:00";
    // Friday to Sunday without Saturday: the half hour falling on Saturday is left out.
    QTest::newRow("across an excluded day")
        << "07.12.2001" << "09.12.2001" << excluding({6}) << Rows{{"07.12.2001 23:30:00", 3600}} << qint64(2)
        << "23=0.250000" << 23 << 0.25 << 0.25 << qint64(1) << "07.12.2001 23:30:00";
    QTest::newRow("across the period's end") << mon << mon << none << Rows{{"03.12.2001 23:45:00", 1800}}
                                             << qint64(1) << "23=0.250000" << 23 << 0.25 << 0.25 << qint64(1)
                                             << "03.12.2001 23:45:00";
    // A call still going on the next day meets the next day's first call.
    QTest::newRow("peak across midnight")
        << mon << "04.12.2001" << none << Rows{{"03.12.2001 23:50:00", 1200}, {"04.12.2001 00:05:00", 300}}
        << qint64(2) << "0=0.125000 23=0.083333" << 0 << 900 / 3600.0 / 2 << (600 + 900) / 3600.0 / 2 << qint64(2)
        << "04.12.2001 00:05:00";
    // Day 1: one erlang at 10; day 2: half an erlang at 15. The busy hour is the mean's,
    // the ADPH the mean of each day's own peak.
    QTest::newRow("busy hour and ADPH differ")
        << mon << "04.12.2001" << none << Rows{{"03.12.2001 10:00:00", 3600}, {"04.12.2001 15:00:00", 1800}}
        << qint64(2) << "10=0.500000 15=0.250000" << 10 << 0.5 << 0.75 << qint64(1) << "03.12.2001 10:00:00";
    // The call covers 1 s of hour 10 and 1.5 s of hour 11: 1 / 3600 = 0.000278 and 1.5 / 3600 =
    // 0.000417. Rounding the duration to whole seconds would change the second figure.
    QTest::newRow("fractional seconds") << mon << mon << none << Rows{{"03.12.2001 10:59:59", 2.5}} << qint64(1)
                                        << "10=0.000278 11=0.000417" << 11 << 1.5 / 3600 << 1.5 / 3600 << qint64(1)
                                        << "03.12.2001 10:59:59";
    // The zero and negative rows at 10:01 and 10:02 fall inside the 360 s call. If they counted as
    // occupations the peak would be 2; it has to stay 1, and the load 360 / 3600 = 0.1 E.
    QTest::newRow("zero durations occupy nothing")
        << mon << mon << none
        << Rows{{"03.12.2001 10:00:00", 0}, {"03.12.2001 10:00:00", 360}, {"03.12.2001 10:01:00", 0},
                {"03.12.2001 10:02:00", -5}}
        << qint64(1) << "10=0.100000" << 10 << 0.1 << 0.1 << qint64(1) << "03.12.2001 10:00:00";
    // Rows without any duration give the same figures as no rows: no busy hour and no peak time,
    // rather than hour 0.
    QTest::newRow("only zero durations") << mon << mon << none << Rows{{"03.12.2001 10:00:00", 0}} << qint64(1) << ""
                                         << -1 << 0.0 << 0.0 << qint64(0) << "";
    // The days come from the period and not from the rows, so an empty week still counts 7.
    QTest::newRow("no rows, a week") << mon << "09.12.2001" << none << Rows{} << qint64(7) << "" << -1 << 0.0 << 0.0
                                     << qint64(0) << "";
    // A reversed period has 0 counted days. The means must then come out as 0 and not as a
    // division by zero.
    QTest::newRow("last day before the first") << mon << "02.12.2001" << none << Rows{{"03.12.2001 10:00:00", 60}}
                                               << qint64(0) << "" << -1 << 0.0 << 0.0 << qint64(0) << "";
    // Mon–Sun without the weekend: N = 5, and the Monday call counts over five days.
    QTest::newRow("excluded weekdays shrink the divisor")
        << mon << "09.12.2001" << excluding({6, 7}) << Rows{{"03.12.2001 08:00:00", 3600}} << qint64(5)
        << "8=0.200000" << 8 << 0.2 << 0.2 << qint64(1) << "03.12.2001 08:00:00";
}

void tst_TrafficAnalysis::figures()
{
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(Weekdays, excluded);
    QFETCH(Rows, rows);
    QFETCH(qint64, days);
    QFETCH(QString, hours);
    QFETCH(int, busyHour);
    QFETCH(double, busyHourErlangs);
    QFETCH(double, adph);
    QFETCH(qint64, peak);
    QFETCH(QString, peakAt);

    const TrafficResult r = analyse(first, last, excluded, rows);
    QCOMPARE(r.days, days);
    // Comparing the whole profile as text also catches traffic put into an hour that should have
    // none.
    QCOMPARE(profile(r.hours), hours);
    // -1 lies outside the hours 0 to 23, so it can stand for "no busy hour" in the table.
    QCOMPARE(r.busyHour.value_or(-1), busyHour);
    QVERIFY2(near(r.busyHourErlangs, busyHourErlangs), qPrintable(QString::number(r.busyHourErlangs, 'g', 17)));
    QVERIFY2(near(r.adph, adph), qPrintable(QString::number(r.adph, 'g', 17)));
    QCOMPARE(r.peakSimultaneous, peak);
    QCOMPARE(r.peakAt ? r.peakAt->toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")) : QString(), peakAt);
    // Works one way only: a high load is allowed from five counted days on and is an error below
    // that. Its value is checked in highAndNormalLoad().
    QVERIFY(!r.highLoad.has_value() || days >= 5);
    QCOMPARE(r.recordsNotCalls, false);
    // The lines are worked out from the expected erlangs, not the returned ones, at the 1 % that
    // analyse() uses by default.
    QCOMPARE(r.linesNeededBusyHour, ErlangB::linesNeeded(busyHourErlangs, 0.01));
    QCOMPARE(r.linesNeededAdph, ErlangB::linesNeeded(adph, 0.01));
    // Stated apart from ErlangB, so a wrong answer for zero traffic there cannot confirm itself.
    if (busyHourErlangs == 0)
        QCOMPARE(r.linesNeededBusyHour, 0);
}

void tst_TrafficAnalysis::countedTime_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::addColumn<Weekdays>("excluded");
    // Counted from that day's midnight: 12 * 3600 + 1800 is 12:30, 86400 the end of the day.
    // Earlier days count in full.
    QTest::addColumn<int>("endSecond"); // of the last day
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<qint64>("days");
    QTest::addColumn<QString>("hours");
    QTest::addColumn<int>("busyHour"); // -1: none
    QTest::addColumn<double>("adph");
    QTest::addColumn<double>("adpqh");
    QTest::addColumn<qint64>("peak");
    QTest::addColumn<QString>("peakAt"); // empty: none
    QTest::addColumn<QString>("end");

    const QString mon = QStringLiteral("03.12.2001"); // a Monday
    const std::array<bool, 7> none{};
    // To 12:30: hours 0 … 11 count, 12 does not; quarters up to 12:15–12:30 do. 11 h holds
    // 11:30–12:00 of the first call; the quarter 12:00–12:15 both calls (2 E).
    QTest::newRow("a period ending at 12:30")
        << mon << mon << none << 12 * 3600 + 1800 << Rows{{"03.12.2001 11:30:00", 3600}, {"03.12.2001 12:00:00", 1200}}
        << qint64(1) << "11=0.500000" << 11 << 0.5 << 2.0 << qint64(1) << "03.12.2001 11:30:00"
        << "03.12.2001 12:30:00";
    // Hour 14 counts on Monday only, hour 10 on both days: A(14) = 1 / 1, A(10) = 1 / 2.
    QTest::newRow("an hour is averaged over the days it is complete")
        << mon << "04.12.2001" << none << 12 * 3600 + 1800
        << Rows{{"03.12.2001 14:00:00", 3600}, {"04.12.2001 10:00:00", 3600}} << qint64(2)
        << "10=0.500000 14=1.000000" << 14 << 1.0 << 1.0 << qint64(1) << "03.12.2001 14:00:00"
        << "04.12.2001 12:30:00";
    // 23:40 the day before, 40 minutes: its 20 minutes after midnight count.
    QTest::newRow("a call started at 23:40 the day before")
        << mon << mon << none << 86400 << Rows{{"02.12.2001 23:40:00", 2400}} << qint64(1) << "0=0.333333" << 0
        << 1200 / 3600.0 << 1.0 << qint64(1) << "03.12.2001 00:00:00" << "04.12.2001 00:00:00";
    // Saturday excluded: the half hour after its midnight falls on the Sunday.
    QTest::newRow("a call from an excluded day into a counted one")
        << "08.12.2001" << "09.12.2001" << excluding({6}) << 86400 << Rows{{"08.12.2001 23:30:00", 3600}}
        << qint64(1) << "0=0.500000" << 0 << 0.5 << 1.0 << qint64(1) << "09.12.2001 00:00:00"
        << "10.12.2001 00:00:00";
    // Friday to Sunday without Saturday. A runs from Friday 22:00 to Sunday 02:00; B is
    // Friday's last hour; the three Saturday calls with A would be four at once, but
    // Saturday is not counted; on Sunday A, C and D meet at 00:40.
    // Friday 22 h: 3600, 23 h: 7200; Sunday 0 h: 3600 + 1800 + 600, 1 h: 3600.
    // Quarters: Friday 23 h 2 E each; Sunday 00:30–00:45 and 00:45–01:00 900 + 900 + 300.
    QTest::newRow("a long call across an excluded day")
        << "07.12.2001" << "09.12.2001" << excluding({6}) << 86400
        << Rows{{"07.12.2001 22:00:00", 28 * 3600},
                {"07.12.2001 23:00:00", 3600},
                {"08.12.2001 12:00:00", 600},
                {"08.12.2001 12:05:00", 600},
                {"08.12.2001 12:06:00", 600},
                {"09.12.2001 00:30:00", 1800},
                {"09.12.2001 00:40:00", 600}}
        << qint64(2) << "0=0.833333 1=0.500000 22=0.500000 23=1.000000" << 23 << (2 + 6000 / 3600.0) / 2
        << (2 + 2100 / 900.0) / 2 << qint64(3) << "09.12.2001 00:40:00" << "10.12.2001 00:00:00";
    // Up to Tuesday 00:30 Tuesday has no complete hour: one counted day, and its half hour
    // is no counted time for the peak either.
    QTest::newRow("a day without a complete hour is not counted")
        << mon << "04.12.2001" << none << 1800 << Rows{{"03.12.2001 10:00:00", 3600}, {"04.12.2001 00:00:00", 1800}}
        << qint64(1) << "10=1.000000" << 10 << 1.0 << 1.0 << qint64(1) << "03.12.2001 10:00:00"
        << "04.12.2001 00:30:00";
    // To 10:45: the call lies in an unfinished hour; its quarter 10:00–10:15 is complete.
    QTest::newRow("a call in the unfinished hour")
        << mon << mon << none << 10 * 3600 + 2700 << Rows{{"03.12.2001 10:00:00", 600}} << qint64(1) << "" << -1
        << 0.0 << 600 / 900.0 << qint64(0) << "" << "03.12.2001 10:45:00";
}

void tst_TrafficAnalysis::countedTime()
{
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(Weekdays, excluded);
    QFETCH(int, endSecond);
    QFETCH(Rows, rows);
    QFETCH(qint64, days);
    QFETCH(QString, hours);
    QFETCH(int, busyHour);
    QFETCH(double, adph);
    QFETCH(double, adpqh);
    QFETCH(qint64, peak);
    QFETCH(QString, peakAt);
    QFETCH(QString, end);

    // The empty channel map and the 1 % only repeat the defaults, to reach the last argument.
    const TrafficResult r = analyse(first, last, excluded, rows, {}, 0.01, endSecond);
    QCOMPARE(r.days, days);
    QCOMPARE(profile(r.hours), hours);
    QCOMPARE(r.busyHour.value_or(-1), busyHour);
    QVERIFY2(near(r.adph, adph), qPrintable(QString::number(r.adph, 'g', 17)));
    // The quarter-hour figure takes each counted day's fullest complete quarter, in erlangs over
    // 900 s, and averages the days. It can exceed the hourly one: 1800 s in a quarter are 2 E.
    QVERIFY2(near(r.adpqh, adpqh), qPrintable(QString::number(r.adpqh, 'g', 17)));
    QCOMPARE(r.peakSimultaneous, peak);
    // A call that began before the counted time has its peak time at the start of that time: one
    // from 23:40 the day before reports 00:00:00, not 23:40.
    QCOMPARE(r.peakAt ? r.peakAt->toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")) : QString(), peakAt);
    // The end is the first moment no longer in the period, so a last day counted in full ends at
    // 00:00:00 of the next date.
    QCOMPARE(r.end.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")), end);
    // The trunk of all rows has the same figures.
    QCOMPARE(r.trunks.size(), rows.isEmpty() ? 0 : 1);
    // first() needs a non-empty list. Each table row above has at least one call, all on the
    // default trunk 10, so there is exactly one trunk here.
    QCOMPARE(r.trunks.first().peakSimultaneous, peak);
    QCOMPARE(r.trunks.first().busyHour.value_or(-1), busyHour);
}

// ITU-T E.520: the normal load (the ADPFH while there is none) at the target, the high
// load at 7 %; the larger. Lines from Erlang B: 1 E at 1 % 5, 5 E at 7 % 9 (B(5, 8) =
// 0.07005), 10 E at 1 % 18, 11 E at 7 % 15, 3 E at 0.1 % 10, 4 E at 7 % 7.
void tst_TrafficAnalysis::linesE520_data()
{
    QTest::addColumn<double>("adph");
    QTest::addColumn<double>("high"); // -1: none
    QTest::addColumn<double>("normal"); // -1: none
    QTest::addColumn<double>("target");
    QTest::addColumn<int>("lines");
    // The ADPFH of 1 E asks for 5 lines at 1 %, the high load of 5 E for 9 at 7 %. The larger
    // counts.
    QTest::newRow("the 7 % criterion decides") << 1.0 << 5.0 << -1.0 << 0.01 << 9;
    // With a normal load present the ADPFH of 9 E is not used: 10 E at 1 % give 18 lines against
    // 15 for 11 E at 7 %.
    QTest::newRow("the normal load decides") << 9.0 << 11.0 << 10.0 << 0.01 << 18;
    QTest::newRow("few days: the ADPFH alone") << 1.0 << -1.0 << -1.0 << 0.01 << 5;
    // The target applies to the normal criterion only, the 7 % stays as it is: 3 E at 0.1 % need
    // 10 lines, 4 E at 7 % only 7.
    QTest::newRow("a small target") << 3.0 << 4.0 << -1.0 << 0.001 << 10;
    // Here 0 is a load that is present and -1 one that is missing; loads of 0 must give 0 lines.
    QTest::newRow("no traffic") << 0.0 << 0.0 << 0.0 << 0.01 << 0;
}

void tst_TrafficAnalysis::linesE520()
{
    QFETCH(double, adph);
    QFETCH(double, high);
    QFETCH(double, normal);
    QFETCH(double, target);
    QFETCH(int, lines);
    TrafficFigures f;
    f.adph = adph;
    // The optional stays empty for -1, which is how linesE520() is told that there are too few
    // days for this load.
    if (high >= 0)
        f.highLoad = high;
    if (normal >= 0)
        f.normalLoad = normal;
    QCOMPARE(Dimensioning::linesE520(f, target), lines);
    // The same number has to reach the field that the report reads, not only the function's return
    // value.
    Dimensioning::setLinesNeeded(&f, target);
    QCOMPARE(f.linesNeededE520, lines);
}

void tst_TrafficAnalysis::offeredEstimate_data()
{
    QTest::addColumn<double>("carried");
    QTest::addColumn<int>("channels");
    QTest::addColumn<double>("offered"); // -1: none
    // One channel carries A / (1 + A): 0.5 of 1 E. Two carry 2 · (1 − 0.4) = 1.2 of 2 E.
    QTest::newRow("one channel") << 0.5 << 1 << 1.0;
    QTest::newRow("two channels") << 1.2 << 2 << 2.0;
    // Nothing carried means nothing offered: the estimate is a value of 0, not a missing one.
    QTest::newRow("nothing carried") << 0.0 << 5 << 0.0;
    // 20 E on 2 channels carry 1.9005 E: no offered traffic below 10 × 2 carries 1.95.
    QTest::newRow("more than any offer below 10 × channels carries") << 1.95 << 2 << -1.0;
    // Without channels nothing can be carried, so no offered traffic explains 1 E and the answer
    // is empty.
    QTest::newRow("no channels") << 1.0 << 0 << -1.0;
}

void tst_TrafficAnalysis::offeredEstimate()
{
    QFETCH(double, carried);
    QFETCH(int, channels);
    QFETCH(double, offered);
    // Looks for the A that solves carried = A · (1 − B(channels, A)). The loss depends on A
    // itself, so the test goes by known pairs: 2 E on 2 channels lose 0.4 and carry 1.2 E.
    const std::optional<double> a = Dimensioning::offeredEstimate(carried, channels);
    // A missing estimate is part of the contract, so its absence is compared before any number is
    // read.
    QCOMPARE(a.has_value(), offered >= 0);
    if (a)
        QVERIFY2(near(*a, offered, 1e-9), qPrintable(QString::number(*a, 'g', 17)));
}

// A trunk whose records show more at once than its channels, or more traffic, is flagged.
void tst_TrafficAnalysis::overChannels_data()
{
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<int>("channels");
    QTest::addColumn<bool>("flagged");
    // The calls start at 0, 30 and 40 s and last 60 s each, so from 10:00:40 until the first ends
    // at 10:01:00 all three run at once.
    const Rows three{{"03.12.2001 10:00:00", 60}, {"03.12.2001 10:00:30", 60}, {"03.12.2001 10:00:40", 60}};
    QTest::newRow("three at once on two channels") << three << 2 << true;
    // A peak equal to the channels is full use and not an error; only more than that is flagged.
    QTest::newRow("three at once on three channels") << three << 3 << false;
    // Two full calls in hour 10 make 2 E and two at once, both beyond what a single channel can
    // carry.
    QTest::newRow("two hours in one on one channel")
        << Rows{{"03.12.2001 10:00:00", 3600}, {"03.12.2001 10:00:00", 3600}, {"03.12.2001 11:00:00", 60}} << 1
        << true;
}

void tst_TrafficAnalysis::overChannels()
{
    QFETCH(Rows, rows);
    QFETCH(int, channels);
    QFETCH(bool, flagged);
    const QString d = QStringLiteral("03.12.2001");
    // 10 is the trunk that Row gives by default, so these channels belong to the calls of the
    // table.
    const TrafficResult r = analyse(d, d, {}, rows, {{10, channels}});
    QCOMPARE(r.trunks.size(), 1);
    QCOMPARE(r.trunks.first().overChannels, flagged);
    // The loss is taken at the trunk's busy-hour load. A flagged trunk still gets one, so the flag
    // does not suppress the figure.
    QCOMPARE(*r.trunks.first().lossAtChannels, ErlangB::loss(r.trunks.first().busyHourErlangs, channels));
}

// The busy hour of a part of the period, from the same pass: each month of a forecast.
void tst_TrafficAnalysis::busyHoursOfPart()
{
    // One object takes two months, and parts of it are asked for afterwards without adding the
    // rows again.
    TrafficAnalysis a(dayOf(QStringLiteral("01.11.2001")), dayOf(QStringLiteral("31.12.2001")), {});
    // November: one hour at 10 h every day (1 E); December: two at 15 h on the 1st only.
    for (qint64 d = dayOf(QStringLiteral("01.11.2001")); d <= dayOf(QStringLiteral("30.11.2001")); ++d)
        a.add(d, 10 * 3600, 3600, 7, 1);
    // This form of add() takes a day number and the second within the day: 15 * 3600 is 15:00.
    // 7200 s fill hours 15 and 16 with 1 E each.
    a.add(dayOf(QStringLiteral("01.12.2001")), 15 * 3600, 7200, 8, 1);
    // The part has its own divisor: 30 hours of traffic over 30 November days give 1 E, where the
    // whole period of 61 days would give only 30 / 61.
    const TrafficAnalysis::BusyHours nov = a.busyHours(dayOf(QStringLiteral("01.11.2001")), dayOf(QStringLiteral("30.11.2001")));
    QVERIFY(near(nov.all, 1));
    QVERIFY(near(nov.trunks.at(7), 1));
    // Trunk 8 has calls in December only, yet it has an entry for November too, with 0. A reader
    // of the parts can look up each trunk in each month.
    QVERIFY(near(nov.trunks.at(8), 0));
    const TrafficAnalysis::BusyHours dec = a.busyHours(dayOf(QStringLiteral("01.12.2001")), dayOf(QStringLiteral("31.12.2001")));
    QVERIFY(near(dec.all, 1.0 / 31)); // 15 h and 16 h tie at 1/31
    QVERIFY(near(dec.trunks.at(7), 0));
    // Asked last on purpose: the queries for the parts must leave the collected traffic as it was.
    // Hour 10 holds 30 E over 61 days, hours 15 and 16 one each.
    QVERIFY(near(a.result(0.01, {}).busyHourErlangs, 30.0 / 61));
}

void tst_TrafficAnalysis::highAndNormalLoad_data()
{
    QTest::addColumn<QString>("last");
    QTest::addColumn<Weekdays>("excluded");
    // Such days still belong to the divisor and take part in the choice of the largest peaks with
    // 0.
    QTest::addColumn<int>("emptyDays"); // counted days at the end left without calls
    QTest::addColumn<double>("highLoad");   // erlangs × 60; -1: none
    QTest::addColumn<double>("normalLoad"); // erlangs × 60; -1: none
    QTest::addColumn<double>("adph");       // erlangs × 60

    // From Thursday 01.11.2001 the k-th counted day (from 1) peaks at k/60 erlang
    // (k minutes at 10:00). The 5 largest of N: (N-2)/60 on average; the 30 largest:
    // (N-14.5)/60.
    const std::array<bool, 7> none{};
    // The peaks 1, 2, 3, 4 average 2.5. Four days are one short of the five that the high load
    // takes.
    QTest::newRow("4 days: neither") << "04.11.2001" << none << 0 << -1.0 << -1.0 << 2.5;
    // The smallest period with a high load. All five days are taken, so it equals the ADPFH: (1 +
    // 2 + 3 + 4 + 5) / 5 = 3.
    QTest::newRow("5 days: high load") << "05.11.2001" << none << 0 << 3.0 << -1.0 << 3.0;
    // The five largest are 25 to 29, mean 27, and the mean of all is 15. One more day brings the
    // normal load.
    QTest::newRow("29 days: no normal load") << "29.11.2001" << none << 0 << 27.0 << -1.0 << 15.0;
    QTest::newRow("30 days: both") << "30.11.2001" << none << 0 << 28.0 << 15.5 << 15.5;
    // From here the three figures separate: the mean of 31 to 35 is 33, of 6 to 35 is 20.5 and of
    // 1 to 35 is 18.
    QTest::newRow("35 days") << "05.12.2001" << none << 0 << 33.0 << 20.5 << 18.0;
    // Seven days without the weekend: 5 counted days.
    QTest::newRow("5 counted days of 7") << "07.11.2001" << excluding({6, 7}) << 0 << 3.0 << -1.0 << 3.0;
    QTest::newRow("6 days without the weekend: 4 counted")
        << "06.11.2001" << excluding({6, 7}) << 0 << -1.0 << -1.0 << 2.5;
    // 6 days, the last 3 without calls: peaks 1, 2, 3, 0, 0, 0 minutes.
    QTest::newRow("days without traffic peak at 0") << "06.11.2001" << none << 3 << 6.0 / 5 << -1.0 << 1.0;
}

void tst_TrafficAnalysis::highAndNormalLoad()
{
    QFETCH(QString, last);
    QFETCH(Weekdays, excluded);
    QFETCH(int, emptyDays);
    QFETCH(double, highLoad);
    QFETCH(double, normalLoad);
    QFETCH(double, adph);

    const qint64 first = dayOf(QStringLiteral("01.11.2001"));
    const qint64 lastDay = dayOf(last);
    // Counted from the weekdays alone, in a loop of its own, because the number of days that get a
    // call has to be known before the rows are made.
    qint64 counted = 0;
    for (qint64 d = first; d <= lastDay; ++d)
        counted += excluded[size_t(DayNumber::weekday(d) - 1)] ? 0 : 1;
    Rows rows;
    qint64 k = 0;
    for (qint64 d = first; d <= lastDay; ++d) {
        if (excluded[size_t(DayNumber::weekday(d) - 1)])
            continue;
        // Only counted days take a number, so a weekend leaves no gap in the peaks: with it left
        // out, Monday 05.11. is the third day and gets 3 minutes.
        ++k;
        // The last emptyDays counted days get no row. With 6 counted and 3 empty, the loop ends at
        // k = 4.
        if (k > counted - emptyDays)
            break;
        // k minutes from 10:00, at most 35 here, stay inside hour 10. A call of more than an hour
        // would spill into hour 11 and the peak would no longer be k / 60 E.
        rows << Row{DayNumber::text(d) + QStringLiteral(" 10:00:00"), double(k) * 60};
    }
    const TrafficResult r = analyse(QStringLiteral("01.11.2001"), last, excluded, rows);
    QCOMPARE(r.days, counted);
    // Times 60 turns erlangs into minutes per hour, the unit of the table, so 2.5 stands for 2.5 /
    // 60 E.
    QVERIFY2(near(r.adph * 60, adph), qPrintable(QString::number(r.adph * 60, 'g', 17)));
    QCOMPARE(r.highLoad.has_value(), highLoad >= 0);
    if (r.highLoad)
        QVERIFY2(near(*r.highLoad * 60, highLoad), qPrintable(QString::number(*r.highLoad * 60, 'g', 17)));
    QCOMPARE(r.normalLoad.has_value(), normalLoad >= 0);
    if (r.normalLoad)
        QVERIFY2(near(*r.normalLoad * 60, normalLoad), qPrintable(QString::number(*r.normalLoad * 60, 'g', 17)));
}

// Each trunk gets its own figures, the rows without a trunk number their own group, last;
// channels from the settings give utilisation and the loss they give.
void tst_TrafficAnalysis::perTrunk()
{
    // The rows mix three groups, and their order differs from the order in which the trunks are
    // reported.
    const Rows rows{
        {"03.12.2001 10:00:00", 1800, 101}, {"03.12.2001 10:10:00", 1800, 101}, // 1 E at 10, peak 2
        {"03.12.2001 10:15:00", 900, -1},                                       // 0.25 E at 10
        {"03.12.2001 14:00:00", 3600, 7},                                       // 1 E at 14
        {"03.12.2001 14:30:00", 600, -1},                                       // 1/6 E at 14
    };
    // The settings know trunk 101, which has calls, and trunk 5, which has none. Trunk 7 has calls
    // but no channels, so the cases are told apart.
    const TrafficResult r = analyse(QStringLiteral("03.12.2001"), QStringLiteral("03.12.2001"), {}, rows,
                                    {{101, 2}, {5, 10}});
    // The whole: 10 h holds 1.25 E, 14 h 7/6 E; four occupations overlap at 10:15.
    QVERIFY(near(r.busyHourErlangs, 1.25));
    QCOMPARE(r.busyHour, std::optional<int>(10));
    // At 10:15 both calls on 101 and the one without a trunk are running. The later two start at
    // 14:00 and 14:30 and overlap only each other.
    QCOMPARE(r.peakSimultaneous, qint64(3));
    QCOMPARE(r.peakAt->time(), QTime(10, 15));

    // Trunk 5 carried nothing, but the settings list it.
    QCOMPARE(r.trunks.size(), 4);
    // Trunks come in ascending number, whether they stem from the rows or the settings; the group
    // without a number ends the list.
    const TrunkTraffic &t5 = r.trunks[0];
    const TrunkTraffic &t7 = r.trunks[1];
    const TrunkTraffic &t101 = r.trunks[2];
    const TrunkTraffic &tNone = r.trunks[3];
    QCOMPARE(t5.trunk, std::optional<qint64>(5));
    QCOMPARE(t5.channels, std::optional<int>(10));
    QCOMPARE(t5.days, qint64(1));
    // A trunk without calls is listed with zeros but has no busy hour and no peak time, so hour 0
    // is not reported as busy.
    QVERIFY(!t5.busyHour && t5.busyHourErlangs == 0 && t5.peakSimultaneous == 0 && !t5.peakAt);
    // The channels are known, so these are real values of 0. They are dereferenced here and would
    // have to exist even for an idle trunk.
    QCOMPARE(*t5.utilisationPercent, 0.0);
    QCOMPARE(*t5.lossAtChannels, 0.0);
    QCOMPARE(*t5.offeredEstimate, 0.0);
    QVERIFY(!t5.overChannels);
    QCOMPARE(t7.trunk, std::optional<qint64>(7));
    QCOMPARE(t101.trunk, std::optional<qint64>(101));
    QVERIFY(!tNone.trunk.has_value());

    QCOMPARE(t7.busyHour, std::optional<int>(14));
    QVERIFY(near(t7.busyHourErlangs, 1));
    QCOMPARE(t7.peakSimultaneous, qint64(1));
    // Without channels the figures that depend on them are absent, not 0, which would read as an
    // idle trunk.
    QVERIFY(!t7.channels && !t7.utilisationPercent && !t7.lossAtChannels);

    QCOMPARE(t101.busyHour, std::optional<int>(10));
    QVERIFY(near(t101.busyHourErlangs, 1));
    QVERIFY(near(t101.adph, 1));
    QCOMPARE(t101.peakSimultaneous, qint64(2));
    QCOMPARE(t101.peakAt->time(), QTime(10, 10));
    QCOMPARE(t101.channels, std::optional<int>(2));
    // 1 E on 2 channels is 50 %: the load of the busy hour, not of the whole day.
    QVERIFY(near(*t101.utilisationPercent, 50));
    QVERIFY(near(*t101.lossAtChannels, 0.2)); // B(1, 2) = 0.5 / 2.5
    QCOMPARE(t101.linesNeededBusyHour, 5);    // B(1, 4) = 1/65 > 0.01, B(1, 5) = 1/326
    QCOMPARE(t101.days, qint64(1));

    QCOMPARE(tNone.busyHour, std::optional<int>(10));
    QVERIFY(near(tNone.busyHourErlangs, 0.25));
    // Its second call leaves 600 / 3600 E in hour 14, less than the 900 / 3600 in hour 10, so the
    // busy hour is 10 although the whole has nearly as much at 14.
    QVERIFY(near(tNone.hours[14], 1.0 / 6));
    QCOMPARE(tNone.peakSimultaneous, qint64(1));
    QVERIFY(!tNone.channels);
}

// A row that counts two calls makes the peak one of records.
void tst_TrafficAnalysis::recordsNotCalls()
{
    const QString d = QStringLiteral("03.12.2001");
    // Calls of 1 and 0 leave the mark off; only a row counting more than one sets it.
    QCOMPARE(analyse(d, d, {}, Rows{{"03.12.2001 10:00:00", 60, 1, 1}, {"03.12.2001 10:00:00", 60, 1, 0}})
                 .recordsNotCalls,
             false);
    // The row with two calls lasts 0 s. It adds no load and no peak but still sets the mark, as it
    // starts in counted time.
    QCOMPARE(analyse(d, d, {}, Rows{{"03.12.2001 10:00:00", 60, 1, 1}, {"03.12.2001 11:00:00", 0, 1, 2}})
                 .recordsNotCalls,
             true);
    // Rows read only for their part in counted time: the day before and an excluded day
    // (Sunday 02.12.2001) say nothing unless they reach into it.
    const QString sun = QStringLiteral("02.12.2001");
    const std::array<bool, 7> sunday = excluding({7});
    // The call of the day before ends at 10:01 and never reaches the period, so its two calls do
    // not matter.
    QCOMPARE(analyse(d, d, {}, Rows{{"02.12.2001 10:00:00", 60, 1, 2}}).recordsNotCalls, false);
    // 23:59:00 plus 120 s ends at 00:01:00 on the counted day, so the row takes part in the peak
    // and sets the mark.
    QCOMPARE(analyse(d, d, {}, Rows{{"02.12.2001 23:59:00", 120, 1, 2}}).recordsNotCalls, true);
    QCOMPARE(analyse(sun, d, sunday, Rows{{"02.12.2001 12:00:00", 0, 1, 2}}).recordsNotCalls, false);
    // The period is the same as in the line before, but the row starts on the counted Monday, so
    // even 0 s are enough.
    QCOMPARE(analyse(sun, d, sunday, Rows{{"03.12.2001 12:00:00", 0, 1, 2}}).recordsNotCalls, true);
}

void tst_TrafficAnalysis::erlangB_data()
{
    QTest::addColumn<double>("erlangs");
    QTest::addColumn<int>("lines");
    QTest::addColumn<double>("loss");
    // The expected values are given to different depths, so each row brings its own tolerance.
    QTest::addColumn<double>("tolerance");
    // The expected loss is written to four decimals, so 5e-5, half a unit of the last one, is the
    // widest fair difference.
    QTest::newRow("B(25, 30)") << 25.0 << 30 << 0.0526 << 5e-5;
    QTest::newRow("B(15, 20)") << 15.0 << 20 << 0.0456 << 5e-5;
    QTest::newRow("B(158.333, 167)") << 158.333 << 167 << 0.0318 << 5e-5;
    QTest::newRow("B(158.333, 168)") << 158.333 << 168 << 0.0291 << 5e-5;
    // Small cases with an exact answer allow a far tighter tolerance: 1 / (1 + 1) = 0.5.
    QTest::newRow("B(1, 1)") << 1.0 << 1 << 0.5 << 1e-12;
    QTest::newRow("B(2, 2)") << 2.0 << 2 << 0.4 << 1e-12; // 2·(2/3) / (2 + 2·(2/3))
    // With no lines each call is lost, whatever the load. A recurrence over the lines starts from
    // this value.
    QTest::newRow("no lines") << 7.0 << 0 << 1.0 << 0.0;
    QTest::newRow("no traffic") << 0.0 << 3 << 0.0 << 0.0;
}

void tst_TrafficAnalysis::erlangB()
{
    QFETCH(double, erlangs);
    QFETCH(int, lines);
    QFETCH(double, loss);
    QFETCH(double, tolerance);
    const double b = ErlangB::loss(erlangs, lines);
    QVERIFY2(near(b, loss, tolerance), qPrintable(QString::number(b, 'g', 17)));
}

void tst_TrafficAnalysis::linesNeeded_data()
{
    QTest::addColumn<double>("erlangs");
    QTest::addColumn<double>("target");
    QTest::addColumn<int>("lines");
    // The table above gives a loss of 0.0318 at 167 lines and 0.0291 at 168, so 168 is the first
    // within 3 %.
    QTest::newRow("158.333 E at 3 %") << 158.333 << 0.03 << 168;
    QTest::newRow("2.885 E at 1 %") << 2.885 << 0.01 << 8;
    // B(25, 30) is 0.0526 only when rounded; the unrounded value lies just above the target, so
    // one more line is needed.
    QTest::newRow("25 E at 5.26 %: 30 is not enough") << 25.0 << 0.0526 << 31;
    // B(1, 2) is 0.2, and a loss equal to the target is good enough. A strict comparison would
    // answer 3.
    QTest::newRow("1 E at 20 %: exactly met") << 1.0 << 0.2 << 2;
    QTest::newRow("no traffic") << 0.0 << 0.01 << 0;
    // With traffic the loss gets small but stays above 0, so the search has to give up and says so
    // with -1.
    QTest::newRow("a target of 0 is never met") << 3.0 << 0.0 << -1;
}

void tst_TrafficAnalysis::linesNeeded()
{
    QFETCH(double, erlangs);
    QFETCH(double, target);
    QFETCH(int, lines);
    const int n = ErlangB::linesNeeded(erlangs, target);
    QCOMPARE(n, lines);
    // Only a real count has neighbours to check; 0 and -1 are answers of another kind.
    if (n > 0) {
        // Together the two lines show that n is the smallest count that meets the target, not just
        // one that does.
        QVERIFY(ErlangB::loss(erlangs, n) <= target);
        QVERIFY(ErlangB::loss(erlangs, n - 1) > target);
    }
}

void tst_TrafficAnalysis::json()
{
    // The first call covers half of hour 10 and half of hour 11; the second adds 60 s without a
    // trunk, so the total and the trunk differ.
    const Rows rows{{"03.12.2001 10:30:00", 3600, 101}, {"03.12.2001 10:40:00", 60, -1}};
    const TrafficResult now = analyse(QStringLiteral("03.12.2001"), QStringLiteral("03.12.2001"), {}, rows,
                                      {{101, 4}});
    const TrafficResult before = analyse(QStringLiteral("05.11.2001"), QStringLiteral("05.11.2001"), {}, {});
    // Kept in alphabetical order, because QJsonObject::keys() returns them so and the lists are
    // compared as they stand.
    const QStringList keys{
        "adph_erlangs", "adpqh_erlangs", "busy_hour", "busy_hour_erlangs", "days", "high_load_erlangs", "hours",
        "lines_needed_adph", "lines_needed_busy_hour", "lines_needed_e520", "loss_target", "normal_load_erlangs",
        "peak_at", "peak_simultaneous", "records_not_calls", "trunks",
    };
    const QStringList trunkKeys{"adph_erlangs",
                                "adpqh_erlangs",
                                "busy_hour",
                                "busy_hour_erlangs",
                                "channels",
                                "high_load_erlangs",
                                "lines_needed_adph",
                                "lines_needed_busy_hour",
                                "lines_needed_e520",
                                "loss_at_channels_percent",
                                "normal_load_erlangs",
                                "offered_erlangs_estimate",
                                "over_channels",
                                "peak_at",
                                "peak_simultaneous",
                                "trunk",
                                "utilisation_percent"};

    // The earlier period is passed by pointer and may be left out, as the last part of this test
    // does.
    const QByteArray text = TrafficOutput::json(now, &before);
    QJsonParseError error;
    const QJsonObject o = QJsonDocument::fromJson(text, &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    // Each set of figures names its period; the choices are the whole answer's.
    QStringList withCompare = keys + QStringList{"compare", "choices", "period"};
    // The added names stand at the end, so the list has to be sorted again to match keys().
    withCompare.sort();
    QCOMPARE(o.keys(), withCompare);
    QCOMPARE(o.value("days").toInteger(), 1);
    const QJsonArray hours = o.value("hours").toArray();
    // All 24 hours are written, those without traffic as 0, so the position in the array is the
    // hour.
    QCOMPARE(hours.size(), 24);
    QCOMPARE(hours.at(10).toDouble(), 0.516667); // 1860 s
    QCOMPARE(hours.at(11).toDouble(), 0.5);
    QCOMPARE(hours.at(9).toDouble(), 0.0);
    QCOMPARE(o.value("busy_hour").toInt(), 10);
    QCOMPARE(o.value("busy_hour_erlangs").toDouble(), 0.516667);
    QCOMPARE(o.value("adph_erlangs").toDouble(), 0.516667);
    // One day is too few for either load. isNull() is false for a missing key, so this also shows
    // that the key is written with null.
    QVERIFY(o.value("high_load_erlangs").isNull());
    QVERIFY(o.value("normal_load_erlangs").isNull());
    QCOMPARE(o.value("peak_simultaneous").toInteger(), 2);
    QCOMPARE(o.value("peak_at").toString(), QStringLiteral("03.12.2001 10:40:00"));
    // Compared as a JSON value: toBool() would also give false for a key that is missing or not a
    // boolean.
    QCOMPARE(o.value("records_not_calls"), QJsonValue(false));
    QCOMPARE(o.value("loss_target").toDouble(), 0.01);
    QCOMPARE(o.value("lines_needed_busy_hour").toInt(), now.linesNeededBusyHour);
    QCOMPARE(o.value("lines_needed_adph").toInt(), now.linesNeededAdph);
    // The quarter 10:30–10:45 holds 900 + 60 s; 0.516667 E at 1 % need 4 lines, by E.520 too.
    QCOMPARE(o.value("adpqh_erlangs").toDouble(), 1.066667);
    QCOMPARE(o.value("lines_needed_e520").toInt(), 4);
    // Six decimals, the shortest form: half an erlang is written as 0.5.
    QVERIFY2(text.contains("\"busy_hour_erlangs\": 0.516667,"), text.constData());
    QVERIFY2(text.contains("0.5,"), text.constData());

    const QJsonArray trunks = o.value("trunks").toArray();
    QCOMPARE(trunks.size(), 2);
    const QJsonObject t101 = trunks.at(0).toObject();
    QCOMPARE(t101.keys(), trunkKeys);
    QCOMPARE(t101.value("trunk").toInteger(), 101);
    QCOMPARE(t101.value("busy_hour_erlangs").toDouble(), 0.5);
    QCOMPARE(t101.value("adph_erlangs").toDouble(), 0.5);
    // The short call overlaps this one in time but has no trunk, so it raises the peak of the
    // whole to 2 and not this one.
    QCOMPARE(t101.value("peak_simultaneous").toInteger(), 1);
    QCOMPARE(t101.value("channels").toInt(), 4);
    // 0.5 E on 4 channels is 12.5 %.
    QCOMPARE(t101.value("utilisation_percent").toDouble(), 12.5);
    QCOMPARE(t101.value("lines_needed_adph").toInt(), ErlangB::linesNeeded(0.5, 0.01));
    QCOMPARE(t101.value("busy_hour").toInt(), 10); // 10 h and 11 h tie
    QCOMPARE(t101.value("adpqh_erlangs").toDouble(), 1.0);
    QCOMPARE(t101.value("peak_at").toString(), QStringLiteral("03.12.2001 10:30:00"));
    QCOMPARE(t101.value("loss_at_channels_percent").toDouble(), 0.157978); // B(0.5, 4) = 0.00157978
    // A·(1 − B(4, A)) = 0.5 at A = 0.500796.
    QCOMPARE(t101.value("offered_erlangs_estimate").toDouble(), 0.500796);
    QCOMPARE(t101.value("over_channels"), QJsonValue(false));
    QCOMPARE(t101.value("lines_needed_e520").toInt(), 4);
    const QJsonObject tNone = trunks.at(1).toObject();
    // The group without a trunk has the same keys as the others. What is unknown is null, so a
    // reader needs no special case.
    QCOMPARE(tNone.keys(), trunkKeys);
    QVERIFY(tNone.value("trunk").isNull());
    QVERIFY(tNone.value("channels").isNull());
    QVERIFY(tNone.value("utilisation_percent").isNull());
    QVERIFY(tNone.value("loss_at_channels_percent").isNull());
    QVERIFY(tNone.value("offered_erlangs_estimate").isNull());

    const QJsonObject c = o.value("compare").toObject();
    // The earlier period has its own "period" but neither "choices" nor a nested "compare".
    QStringList compareKeys = keys + QStringList{"period"};
    compareKeys.sort();
    QCOMPARE(c.keys(), compareKeys);
    QCOMPARE(c.value("period").toObject().value("from").toString(), QStringLiteral("05.11.2001"));
    // The end is exclusive: one whole day ends at midnight of the next.
    QCOMPARE(c.value("period").toObject().value("end").toString(), QStringLiteral("06.11.2001 00:00:00"));
    QVERIFY(c.value("busy_hour").isNull()); // no traffic
    QVERIFY(c.value("peak_at").isNull());
    QCOMPARE(c.value("peak_simultaneous").toInteger(), 0);
    // That period was analysed without rows and without channels, so there is nothing to list,
    // while the hours keep their 24 entries.
    QCOMPARE(c.value("trunks").toArray().size(), 0);
    QCOMPARE(c.value("hours").toArray().size(), 24);

    // Without an earlier period there is no "compare"; five days give a high load.
    const TrafficResult week = analyse(QStringLiteral("03.12.2001"), QStringLiteral("07.12.2001"), {}, rows);
    const QJsonObject w = QJsonDocument::fromJson(TrafficOutput::json(week)).object();
    QStringList whole = keys + QStringList{"choices", "period"};
    whole.sort();
    QCOMPARE(w.keys(), whole);
    QCOMPARE(w.value("high_load_erlangs").toDouble(), 0.103333); // 0.516667 / 5
    QVERIFY(w.value("normal_load_erlangs").isNull());
}

void tst_TrafficAnalysis::csv()
{
    const Rows rows{{"03.12.2001 10:30:00", 3600, 101}, {"03.12.2001 10:40:00", 60, -1}};
    const TrafficResult r = analyse(QStringLiteral("03.12.2001"), QStringLiteral("03.12.2001"), {}, rows,
                                    {{101, 4}});
    // The lines end in CR LF and are split at LF, so each keeps its CR in the comparisons below,
    // and the last element is empty.
    const QList<QByteArray> hours = TrafficOutput::hoursCsv(r).split('\n');
    QCOMPARE(hours.size(), 26); // header, 24 hours, nothing after the last CR LF
    QCOMPARE(hours.at(0), QStringLiteral("Час,Нагрузка (Эрл)\r").toUtf8());
    QCOMPARE(hours.at(1), QByteArray("0,0\r"));
    // The header takes index 0, so hour h stands at index h + 1.
    QCOMPARE(hours.at(11), QByteArray("10,0.516667\r"));
    QCOMPARE(hours.at(12), QByteArray("11,0.5\r"));
    QCOMPARE(hours.at(25), QByteArray());

    const QList<QByteArray> trunks = TrafficOutput::trunksCsv(r).split('\n');
    // The header, trunk 101, the group without a number and the empty rest after the last line
    // end.
    QCOMPARE(trunks.size(), 4);
    // One heading contains a comma itself; the check takes it with or without quotes.
    QVERIFY(trunks.at(0).startsWith(QStringLiteral("Транк,Каналов,ЧНН,Нагрузка в ЧНН, Эрл,").toUtf8())
            || trunks.at(0).startsWith(QStringLiteral("Транк,Каналов,ЧНН,\"Нагрузка в ЧНН, Эрл\",").toUtf8()));
    // Trunk, channels, hour, busy hour, ADPH, ADPQH, high, normal, peak, utilisation %,
    // loss %, offered, lines by the busy hour, by ADPH, by E.520, the flag.
    QCOMPARE(trunks.at(1), QByteArray("101,4,10,0.5,0.5,1,,,1,12.5,0.157978,0.500796,4,4,4,0\r"));
    // Missing values are empty fields, so the columns stay in place. 60 s are 60 / 3600 = 0.016667
    // E in the hour and 60 / 900 = 0.066667 E in the quarter. One line would lose about 1.6 %,
    // above the 1 % target, hence 2.
    QCOMPARE(trunks.at(2), QByteArray(",,10,0.016667,0.016667,0.066667,,,1,,,,2,2,2,0\r"));
}

QTEST_APPLESS_MAIN(tst_TrafficAnalysis)
#include "tst_trafficanalysis.moc"
