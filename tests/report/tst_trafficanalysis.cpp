// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/DayNumber.h"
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
    QString start;
    double seconds;
    qint64 trunk = 10;
    qint64 calls = 1;
};
using Rows = QVector<Row>;
using Weekdays = std::array<bool, 7>;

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
    std::array<bool, 7> e{};
    for (const int w : weekdays)
        e[size_t(w - 1)] = true;
    return e;
}

TrafficResult analyse(const QString &first, const QString &last, const std::array<bool, 7> &excluded,
                      const Rows &rows, const QMap<qint64, int> &channels = {}, double lossTarget = 0.01)
{
    TrafficAnalysis a(dayOf(first), dayOf(last), excluded);
    for (const Row &r : rows)
        a.add(at(r.start), r.seconds, r.trunk < 0 ? std::nullopt : std::optional<qint64>(r.trunk), r.calls);
    return a.result(lossTarget, channels);
}

// The hours with traffic as "h=erlangs", erlangs to six decimals.
QString profile(const std::array<double, 24> &hours)
{
    QStringList out;
    for (int h = 0; h < 24; ++h) {
        if (hours[size_t(h)] != 0)
            out << QStringLiteral("%1=%2").arg(h).arg(hours[size_t(h)], 0, 'f', 6);
    }
    return out.join(QLatin1Char(' '));
}

bool near(double a, double b, double tolerance = 1e-9)
{
    return std::fabs(a - b) <= tolerance;
}

} // namespace

Q_DECLARE_METATYPE(Rows)
Q_DECLARE_METATYPE(Weekdays)

class tst_TrafficAnalysis : public QObject
{
    Q_OBJECT
private slots:
    void figures_data();
    void figures();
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
    QTest::addColumn<int>("busyHour");
    QTest::addColumn<double>("busyHourErlangs");
    QTest::addColumn<double>("adph");
    QTest::addColumn<qint64>("peak");
    QTest::addColumn<QString>("peakAt"); // empty: none

    const QString mon = QStringLiteral("03.12.2001"); // a Monday
    const std::array<bool, 7> none{};
    QTest::newRow("two overlapping calls")
        << mon << mon << none << Rows{{"03.12.2001 10:00:00", 600}, {"03.12.2001 10:05:00", 600}} << qint64(1)
        << "10=0.333333" << 10 << 1200 / 3600.0 << 1200 / 3600.0 << qint64(2) << "03.12.2001 10:05:00";
    QTest::newRow("back to back: the end leaves first")
        << mon << mon << none << Rows{{"03.12.2001 10:00:00", 600}, {"03.12.2001 10:10:00", 600}} << qint64(1)
        << "10=0.333333" << 10 << 1200 / 3600.0 << 1200 / 3600.0 << qint64(1) << "03.12.2001 10:00:00";
    QTest::newRow("same start") << mon << mon << none
                                << Rows{{"03.12.2001 10:00:00", 60}, {"03.12.2001 10:00:00", 60}} << qint64(1)
                                << "10=0.033333" << 10 << 120 / 3600.0 << 120 / 3600.0 << qint64(2)
                                << "03.12.2001 10:00:00";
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
    QTest::newRow("fractional seconds") << mon << mon << none << Rows{{"03.12.2001 10:59:59", 2.5}} << qint64(1)
                                        << "10=0.000278 11=0.000417" << 11 << 1.5 / 3600 << 1.5 / 3600 << qint64(1)
                                        << "03.12.2001 10:59:59";
    QTest::newRow("zero durations occupy nothing")
        << mon << mon << none
        << Rows{{"03.12.2001 10:00:00", 0}, {"03.12.2001 10:00:00", 360}, {"03.12.2001 10:01:00", 0},
                {"03.12.2001 10:02:00", -5}}
        << qint64(1) << "10=0.100000" << 10 << 0.1 << 0.1 << qint64(1) << "03.12.2001 10:00:00";
    QTest::newRow("only zero durations") << mon << mon << none << Rows{{"03.12.2001 10:00:00", 0}} << qint64(1) << ""
                                         << 0 << 0.0 << 0.0 << qint64(0) << "";
    QTest::newRow("no rows, a week") << mon << "09.12.2001" << none << Rows{} << qint64(7) << "" << 0 << 0.0 << 0.0
                                     << qint64(0) << "";
    QTest::newRow("last day before the first") << mon << "02.12.2001" << none << Rows{{"03.12.2001 10:00:00", 60}}
                                               << qint64(0) << "" << 0 << 0.0 << 0.0 << qint64(1)
                                               << "03.12.2001 10:00:00";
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
    QCOMPARE(profile(r.hours), hours);
    QCOMPARE(r.busyHour, busyHour);
    QVERIFY2(near(r.busyHourErlangs, busyHourErlangs), qPrintable(QString::number(r.busyHourErlangs, 'g', 17)));
    QVERIFY2(near(r.adph, adph), qPrintable(QString::number(r.adph, 'g', 17)));
    QCOMPARE(r.peakSimultaneous, peak);
    QCOMPARE(r.peakAt ? r.peakAt->toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")) : QString(), peakAt);
    QVERIFY(!r.highLoad.has_value() || days >= 5);
    QCOMPARE(r.recordsNotCalls, false);
    QCOMPARE(r.linesNeededBusyHour, ErlangB::linesNeeded(busyHourErlangs, 0.01));
    QCOMPARE(r.linesNeededAdph, ErlangB::linesNeeded(adph, 0.01));
    if (busyHourErlangs == 0)
        QCOMPARE(r.linesNeededBusyHour, 0);
}

void tst_TrafficAnalysis::highAndNormalLoad_data()
{
    QTest::addColumn<QString>("last");
    QTest::addColumn<Weekdays>("excluded");
    QTest::addColumn<int>("emptyDays"); // counted days at the end left without calls
    QTest::addColumn<double>("highLoad");   // erlangs × 60; -1: none
    QTest::addColumn<double>("normalLoad"); // erlangs × 60; -1: none
    QTest::addColumn<double>("adph");       // erlangs × 60

    // From Thursday 01.11.2001 the k-th counted day (from 1) peaks at k/60 erlang
    // (k minutes at 10:00). The 5 largest of N: (N-2)/60 on average; the 30 largest:
    // (N-14.5)/60.
    const std::array<bool, 7> none{};
    QTest::newRow("4 days: neither") << "04.11.2001" << none << 0 << -1.0 << -1.0 << 2.5;
    QTest::newRow("5 days: high load") << "05.11.2001" << none << 0 << 3.0 << -1.0 << 3.0;
    QTest::newRow("29 days: no normal load") << "29.11.2001" << none << 0 << 27.0 << -1.0 << 15.0;
    QTest::newRow("30 days: both") << "30.11.2001" << none << 0 << 28.0 << 15.5 << 15.5;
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
    qint64 counted = 0;
    for (qint64 d = first; d <= lastDay; ++d)
        counted += excluded[size_t(DayNumber::weekday(d) - 1)] ? 0 : 1;
    Rows rows;
    qint64 k = 0;
    for (qint64 d = first; d <= lastDay; ++d) {
        if (excluded[size_t(DayNumber::weekday(d) - 1)])
            continue;
        ++k;
        if (k > counted - emptyDays)
            break;
        rows << Row{DayNumber::text(d) + QStringLiteral(" 10:00:00"), double(k) * 60};
    }
    const TrafficResult r = analyse(QStringLiteral("01.11.2001"), last, excluded, rows);
    QCOMPARE(r.days, counted);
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
    const Rows rows{
        {"03.12.2001 10:00:00", 1800, 101}, {"03.12.2001 10:10:00", 1800, 101}, // 1 E at 10, peak 2
        {"03.12.2001 10:15:00", 900, -1},                                       // 0.25 E at 10
        {"03.12.2001 14:00:00", 3600, 7},                                       // 1 E at 14
        {"03.12.2001 14:30:00", 600, -1},                                       // 1/6 E at 14
    };
    const TrafficResult r = analyse(QStringLiteral("03.12.2001"), QStringLiteral("03.12.2001"), {}, rows,
                                    {{101, 2}, {5, 10}});
    // The whole: 10 h holds 1.25 E, 14 h 7/6 E; four occupations overlap at 10:15.
    QVERIFY(near(r.busyHourErlangs, 1.25));
    QCOMPARE(r.busyHour, 10);
    QCOMPARE(r.peakSimultaneous, qint64(3));
    QCOMPARE(r.peakAt->time(), QTime(10, 15));

    QCOMPARE(r.trunks.size(), 3);
    const TrunkTraffic &t7 = r.trunks[0];
    const TrunkTraffic &t101 = r.trunks[1];
    const TrunkTraffic &tNone = r.trunks[2];
    QCOMPARE(t7.trunk, std::optional<qint64>(7));
    QCOMPARE(t101.trunk, std::optional<qint64>(101));
    QVERIFY(!tNone.trunk.has_value());

    QCOMPARE(t7.busyHour, 14);
    QVERIFY(near(t7.busyHourErlangs, 1));
    QCOMPARE(t7.peakSimultaneous, qint64(1));
    QVERIFY(!t7.channels && !t7.utilisationPercent && !t7.lossAtChannels);

    QCOMPARE(t101.busyHour, 10);
    QVERIFY(near(t101.busyHourErlangs, 1));
    QVERIFY(near(t101.adph, 1));
    QCOMPARE(t101.peakSimultaneous, qint64(2));
    QCOMPARE(t101.peakAt->time(), QTime(10, 10));
    QCOMPARE(t101.channels, std::optional<int>(2));
    QVERIFY(near(*t101.utilisationPercent, 50));
    QVERIFY(near(*t101.lossAtChannels, 0.2)); // B(1, 2) = 0.5 / 2.5
    QCOMPARE(t101.linesNeededBusyHour, 5);    // B(1, 4) = 1/65 > 0.01, B(1, 5) = 1/326
    QCOMPARE(t101.days, qint64(1));

    QCOMPARE(tNone.busyHour, 10);
    QVERIFY(near(tNone.busyHourErlangs, 0.25));
    QVERIFY(near(tNone.hours[14], 1.0 / 6));
    QCOMPARE(tNone.peakSimultaneous, qint64(1));
    QVERIFY(!tNone.channels);
}

// A row that counts two calls makes the peak one of records.
void tst_TrafficAnalysis::recordsNotCalls()
{
    const QString d = QStringLiteral("03.12.2001");
    QCOMPARE(analyse(d, d, {}, Rows{{"03.12.2001 10:00:00", 60, 1, 1}, {"03.12.2001 10:00:00", 60, 1, 0}})
                 .recordsNotCalls,
             false);
    QCOMPARE(analyse(d, d, {}, Rows{{"03.12.2001 10:00:00", 60, 1, 1}, {"03.12.2001 11:00:00", 0, 1, 2}})
                 .recordsNotCalls,
             true);
}

void tst_TrafficAnalysis::erlangB_data()
{
    QTest::addColumn<double>("erlangs");
    QTest::addColumn<int>("lines");
    QTest::addColumn<double>("loss");
    QTest::addColumn<double>("tolerance");
    QTest::newRow("B(25, 30)") << 25.0 << 30 << 0.0526 << 5e-5;
    QTest::newRow("B(15, 20)") << 15.0 << 20 << 0.0456 << 5e-5;
    QTest::newRow("B(158.333, 167)") << 158.333 << 167 << 0.0318 << 5e-5;
    QTest::newRow("B(158.333, 168)") << 158.333 << 168 << 0.0291 << 5e-5;
    QTest::newRow("B(1, 1)") << 1.0 << 1 << 0.5 << 1e-12;
    QTest::newRow("B(2, 2)") << 2.0 << 2 << 0.4 << 1e-12; // 2·(2/3) / (2 + 2·(2/3))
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
    QTest::newRow("158.333 E at 3 %") << 158.333 << 0.03 << 168;
    QTest::newRow("2.885 E at 1 %") << 2.885 << 0.01 << 8;
    QTest::newRow("25 E at 5.26 %: 30 is not enough") << 25.0 << 0.0526 << 31;
    QTest::newRow("1 E at 20 %: exactly met") << 1.0 << 0.2 << 2;
    QTest::newRow("no traffic") << 0.0 << 0.01 << 0;
    QTest::newRow("a target of 0 is never met") << 3.0 << 0.0 << -1;
}

void tst_TrafficAnalysis::linesNeeded()
{
    QFETCH(double, erlangs);
    QFETCH(double, target);
    QFETCH(int, lines);
    const int n = ErlangB::linesNeeded(erlangs, target);
    QCOMPARE(n, lines);
    if (n > 0) {
        QVERIFY(ErlangB::loss(erlangs, n) <= target);
        QVERIFY(ErlangB::loss(erlangs, n - 1) > target);
    }
}

void tst_TrafficAnalysis::json()
{
    const Rows rows{{"03.12.2001 10:30:00", 3600, 101}, {"03.12.2001 10:40:00", 60, -1}};
    const TrafficResult now = analyse(QStringLiteral("03.12.2001"), QStringLiteral("03.12.2001"), {}, rows,
                                      {{101, 4}});
    const TrafficResult before = analyse(QStringLiteral("05.11.2001"), QStringLiteral("05.11.2001"), {}, {});
    const QStringList keys{
        "adph_erlangs", "busy_hour", "busy_hour_erlangs", "days", "high_load_erlangs", "hours",
        "lines_needed_adph", "lines_needed_busy_hour", "loss_target", "normal_load_erlangs",
        "peak_at", "peak_simultaneous", "records_not_calls", "trunks",
    };
    const QStringList trunkKeys{"adph_erlangs", "busy_hour_erlangs", "channels", "lines_needed_adph",
                                "peak_simultaneous", "trunk", "utilisation_percent"};

    const QByteArray text = TrafficOutput::json(now, &before);
    QJsonParseError error;
    const QJsonObject o = QJsonDocument::fromJson(text, &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    QStringList withCompare = keys + QStringList{"compare"};
    withCompare.sort();
    QCOMPARE(o.keys(), withCompare);
    QCOMPARE(o.value("days").toInteger(), 1);
    const QJsonArray hours = o.value("hours").toArray();
    QCOMPARE(hours.size(), 24);
    QCOMPARE(hours.at(10).toDouble(), 0.516667); // 1860 s
    QCOMPARE(hours.at(11).toDouble(), 0.5);
    QCOMPARE(hours.at(9).toDouble(), 0.0);
    QCOMPARE(o.value("busy_hour").toInt(), 10);
    QCOMPARE(o.value("busy_hour_erlangs").toDouble(), 0.516667);
    QCOMPARE(o.value("adph_erlangs").toDouble(), 0.516667);
    QVERIFY(o.value("high_load_erlangs").isNull());
    QVERIFY(o.value("normal_load_erlangs").isNull());
    QCOMPARE(o.value("peak_simultaneous").toInteger(), 2);
    QCOMPARE(o.value("peak_at").toString(), QStringLiteral("03.12.2001 10:40:00"));
    QCOMPARE(o.value("records_not_calls"), QJsonValue(false));
    QCOMPARE(o.value("loss_target").toDouble(), 0.01);
    QCOMPARE(o.value("lines_needed_busy_hour").toInt(), now.linesNeededBusyHour);
    QCOMPARE(o.value("lines_needed_adph").toInt(), now.linesNeededAdph);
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
    QCOMPARE(t101.value("peak_simultaneous").toInteger(), 1);
    QCOMPARE(t101.value("channels").toInt(), 4);
    QCOMPARE(t101.value("utilisation_percent").toDouble(), 12.5);
    QCOMPARE(t101.value("lines_needed_adph").toInt(), ErlangB::linesNeeded(0.5, 0.01));
    const QJsonObject tNone = trunks.at(1).toObject();
    QCOMPARE(tNone.keys(), trunkKeys);
    QVERIFY(tNone.value("trunk").isNull());
    QVERIFY(tNone.value("channels").isNull());
    QVERIFY(tNone.value("utilisation_percent").isNull());

    const QJsonObject c = o.value("compare").toObject();
    QCOMPARE(c.keys(), keys);
    QVERIFY(c.value("peak_at").isNull());
    QCOMPARE(c.value("peak_simultaneous").toInteger(), 0);
    QCOMPARE(c.value("trunks").toArray().size(), 0);
    QCOMPARE(c.value("hours").toArray().size(), 24);

    // Without an earlier period there is no "compare"; five days give a high load.
    const TrafficResult week = analyse(QStringLiteral("03.12.2001"), QStringLiteral("07.12.2001"), {}, rows);
    const QJsonObject w = QJsonDocument::fromJson(TrafficOutput::json(week)).object();
    QCOMPARE(w.keys(), keys);
    QCOMPARE(w.value("high_load_erlangs").toDouble(), 0.103333); // 0.516667 / 5
    QVERIFY(w.value("normal_load_erlangs").isNull());
}

void tst_TrafficAnalysis::csv()
{
    const Rows rows{{"03.12.2001 10:30:00", 3600, 101}, {"03.12.2001 10:40:00", 60, -1}};
    const TrafficResult r = analyse(QStringLiteral("03.12.2001"), QStringLiteral("03.12.2001"), {}, rows,
                                    {{101, 4}});
    const QList<QByteArray> hours = TrafficOutput::hoursCsv(r).split('\n');
    QCOMPARE(hours.size(), 26); // header, 24 hours, nothing after the last CR LF
    QCOMPARE(hours.at(0), QStringLiteral("Час,Нагрузка (Эрл)\r").toUtf8());
    QCOMPARE(hours.at(1), QByteArray("0,0\r"));
    QCOMPARE(hours.at(11), QByteArray("10,0.516667\r"));
    QCOMPARE(hours.at(12), QByteArray("11,0.5\r"));
    QCOMPARE(hours.at(25), QByteArray());

    const QList<QByteArray> trunks = TrafficOutput::trunksCsv(r).split('\n');
    QCOMPARE(trunks.size(), 4);
    QVERIFY(trunks.at(0).startsWith(QStringLiteral("Транк,ЧНН,Нагрузка в ЧНН (Эрл),").toUtf8()));
    QCOMPARE(trunks.at(0).count(','), 11);
    // Trunk, hour, busy hour, ADPH, high, normal, peak, channels, %, loss, lines ×2.
    QCOMPARE(trunks.at(1), QByteArray("101,10,0.5,0.5,,,1,4,12.5,")
                               + QString::number(ErlangB::loss(0.5, 4), 'g', 15).toUtf8() + ",4,4\r");
    QCOMPARE(trunks.at(2), QByteArray(",10,0.016667,0.016667,,,1,,,,2,2\r"));
}

QTEST_APPLESS_MAIN(tst_TrafficAnalysis)
#include "tst_trafficanalysis.moc"
