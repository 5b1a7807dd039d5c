// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/ChartScale.h"
#include "report/DayNumber.h"

#include <QDateTime>
#include <QTest>

#include <cmath>
#include <limits>

using Points = QList<QPointF>;
using Rows = QVector<QVector<QVariant>>;
// Makes Rules a metatype, so that ticks_data() can keep it in a test column and QFETCH can read it
// back.
Q_DECLARE_METATYPE(ChartScale::Rules)

namespace {

// The rules of the window's value axis and of the printed one with room for five ticks.
const ChartScale::Rules screen{5, 1.0, 0.0};
// The expected figures show the part each number plays. The first divides the range into a raw
// step, the second is the least step (screen gives 0 to 0.5 a step of 1), and the third is how
// far, in proportion, a value may pass a tick without getting another one.
const ChartScale::Rules paper{4, 0.0, 1e-9};

// Feeds a literal table to ChartScale::lines() through its cell callback. Column 0 is X, 1 the
// "in" figure and 2 the "out" figure, so a row needs all three cells, because at() does not accept
// an index out of range.
ChartScale::Lines linesOf(const Rows &rows, bool dates)
{
    return ChartScale::lines(int(rows.size()), dates, [&](int row, int column) { return rows.at(row).at(column); });
}

} // namespace

// Table-driven checks of the chart's arithmetic, from the rounding of one step up to the fit of
// both axes. Qt Test runs a slot once for each row of the slot with the same name and "_data", so
// columns and QFETCH names must agree in name and type. The tests of points and axes build their
// input through linesOf(), so fit() is tested on what lines() really returns.
class tst_ChartScale : public QObject
{
    Q_OBJECT

private slots:
    // A step is 1, 2 or 5 times a power of ten, and the raw value is rounded up to the next of
    // these: 0.13 gives 0.2 and 3.2 gives 5. Zero, negative and NaN input give 1, so a caller can
    // always divide by the result.
    void niceStep_data()
    {
        QTest::addColumn<double>("raw");
        QTest::addColumn<double>("step");
        QTest::newRow("zero") << 0.0 << 1.0;
        QTest::newRow("negative") << -3.0 << 1.0;
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 1.0;
        QTest::newRow("a tenth and a bit") << 0.13 << 0.2;
        QTest::newRow("one") << 1.0 << 1.0;
        QTest::newRow("just over one") << 1.01 << 2.0;
        QTest::newRow("two") << 2.0 << 2.0;
        QTest::newRow("three") << 3.2 << 5.0;
        QTest::newRow("seven") << 7.0 << 10.0;
        // A raw value already on a nice step must stay there; a rounding error upwards inside
        // niceStep() would turn 20 into 50, which is right only for the next row.
        QTest::newRow("twenty") << 20.0 << 20.0;
        QTest::newRow("just over twenty") << 20.0001 << 50.0;
        QTest::newRow("just under a thousand") << 999.0 << 1000.0;
        QTest::newRow("large") << 3.4e7 << 5e7;
    }

    void niceStep()
    {
        QFETCH(double, raw);
        QFETCH(double, step);
        QCOMPARE(ChartScale::niceStep(raw), step);
    }

    void ticks_data()
    {
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("high");
        QTest::addColumn<ChartScale::Rules>("rules");
        QTest::addColumn<double>("first");
        QTest::addColumn<double>("last");
        QTest::addColumn<double>("step");
        QTest::newRow("screen: nothing but zeros") << 0.0 << 0.0 << screen << 0.0 << 1.0 << 1.0;
        QTest::newRow("screen: small values keep a step of 1") << 0.0 << 0.5 << screen << 0.0 << 1.0 << 1.0;
        // 7 / 5 = 1.4 is rounded up to a step of 2, and the last tick is the first multiple of 2
        // not below 7, which is 8.
        QTest::newRow("screen: 0 to 7") << 0.0 << 7.0 << screen << 0.0 << 8.0 << 2.0;
        QTest::newRow("screen: on a tick") << 0.0 << 100.0 << screen << 0.0 << 100.0 << 20.0;
        QTest::newRow("screen: a hair above a tick") << 0.0 << 80.0000000001 << screen << 0.0 << 100.0 << 20.0;
        QTest::newRow("screen: below zero") << -12.0 << 30.0 << screen << -20.0 << 30.0 << 10.0;
        // Five intervals instead of paper's four: 80 / 5 = 16 rounds clearly to 20, whereas a
        // quarter of this value is a hair over 20 and would make the row depend on niceStep() too.
        QTest::newRow("paper: a hair above a tick stays") << 0.0 << 80.0000000001 << ChartScale::Rules{5, 0.0, 1e-9}
                                                          << 0.0 << 80.0 << 20.0;
        QTest::newRow("paper: fractions") << 0.5 << 12.25 << paper << 0.0 << 15.0 << 5.0;
        QTest::newRow("paper: small steps") << 0.0 << 0.3 << paper << 0.0 << 0.3 << 0.1;
        QTest::newRow("paper: flat zero") << 0.0 << 0.0 << paper << 0.0 << 1.0 << 0.5;
        // A tenth either side makes 2.7 to 3.3. The raw step 0.6 / 4 = 0.15 becomes 0.2, and the
        // ends move outwards to the multiples 2.6 and 3.4.
        QTest::newRow("paper: flat value gets a tenth either side") << 3.0 << 3.0 << paper << 2.6 << 3.4 << 0.2;
        QTest::newRow("paper: flat negative value") << -50.0 << -50.0 << paper << -55.0 << -45.0 << 5.0;
        // A reversed, infinite or NaN range falls back to ticks 0 and 1 with step 1, whichever
        // rules are given.
        QTest::newRow("high below low") << 5.0 << 1.0 << paper << 0.0 << 1.0 << 1.0;
        QTest::newRow("infinite") << 0.0 << std::numeric_limits<double>::infinity() << screen << 0.0 << 1.0 << 1.0;
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 1.0 << paper << 0.0 << 1.0 << 1.0;
    }

    void ticks()
    {
        QFETCH(double, low);
        QFETCH(double, high);
        QFETCH(ChartScale::Rules, rules);
        QFETCH(double, first);
        QFETCH(double, last);
        QFETCH(double, step);
        const ChartScale::Ticks t = ChartScale::ticks(low, high, rules);
        QCOMPARE(t.step, step);
        // QCOMPARE allows doubles a relative difference, which shrinks to nothing beside 0; adding
        // 1 to both sides turns it into an absolute one.
        QCOMPARE(t.first + 1.0, first + 1.0); // exact zero and a rounding error of 0.2 alike
        QCOMPARE(t.last, last);
        // The values lie within the ticks, on whole steps from 0.
        if (std::isfinite(low) && std::isfinite(high) && low <= high) {
            // The slack of a billionth of a step is for rules with a tolerance: a high of
            // 80.0000000001 may lie above its last tick of 80.
            QVERIFY(t.first <= low + 1e-9 * step && t.last >= high - 1e-9 * step);
            QCOMPARE(std::round(t.first / t.step) * t.step + 1.0, t.first + 1.0);
        }
    }

    // Each row gives the three point lists expected from one table. The lists share their X
    // values, and each total is in plus out, with an unusable figure counted as 0.
    void lines_data()
    {
        QTest::addColumn<bool>("dates");
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<Points>("in");
        QTest::addColumn<Points>("out");
        QTest::addColumn<Points>("total");
        const QVariant null;
        const double nan = std::numeric_limits<double>::quiet_NaN();
        // Hours from 0 to the last row's, 0 where an hour has no row.
        QTest::newRow("hours in ascending order, 0 for those without a row") << false
            << Rows{{qlonglong(5), 1.5, 2.0}, {qlonglong(1), 3.0, null}, {qlonglong(3), qlonglong(4), qlonglong(1)}}
            << Points{{0, 0}, {1, 3}, {2, 0}, {3, 4}, {4, 0}, {5, 1.5}}
            << Points{{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 0}, {5, 2}}
            << Points{{0, 0}, {1, 3}, {2, 0}, {3, 5}, {4, 0}, {5, 3.5}};
        // Null, a date on an hour axis and NaN are no X, so those rows vanish. The text "0" does
        // convert to hour 0, and the "x" beside it counts as a figure of 0.
        QTest::newRow("hours: rows without a usable X are left out") << false
            << Rows{{null, 1.0, 1.0}, {QDate(2001, 12, 3), 1.0, 1.0}, {"0", 2.0, "x"}, {nan, 1.0, 1.0}}
            << Points{{0, 2}} << Points{{0, 0}} << Points{{0, 2}};
        QTest::newRow("hours: equal X keep their order") << false
            << Rows{{qlonglong(1), 1.0, 0.0}, {qlonglong(0), 5.0, 0.0}, {qlonglong(1), 3.0, 0.0}}
            << Points{{0, 5}, {1, 1}, {1, 3}} << Points{{0, 0}, {1, 0}, {1, 0}} << Points{{0, 5}, {1, 1}, {1, 3}};
        // An hour's row anywhere within it; none below 0 gets zeros.
        QTest::newRow("hours: a fraction of an hour, an hour below 0") << false
            << Rows{{1.5, 1.0, 1.0}, {qlonglong(-2), 2.0, 0.0}}
            << Points{{-2, 2}, {0, 0}, {1.5, 1}} << Points{{-2, 0}, {0, 0}, {1.5, 1}} << Points{{-2, 2}, {0, 0}, {1.5, 2}};
        // X on a date axis is the day number plus the fraction of the day gone by, so 18:00 adds
        // 0.75.
        const double day = double(DayNumber::fromDate(QDate(2001, 12, 3)));
        QTest::newRow("days: dates and times of day") << true
            << Rows{{QDateTime(QDate(2001, 12, 3), QTime(18, 0)), 1.0, 2.0}, {QDate(2001, 12, 3), 4.0, nan},
                    {qlonglong(day) - 1, 1.0, 1.0}}
            << Points{{day - 1, 1}, {day, 4}, {day + 0.75, 1}} << Points{{day - 1, 1}, {day, 0}, {day + 0.75, 2}}
            << Points{{day - 1, 2}, {day, 4}, {day + 0.75, 3}};
        // Days from the first row's to the last row's; a day with a row at a time of day has
        // its row.
        QTest::newRow("days: 0 for those without a row") << true
            << Rows{{QDate(2001, 12, 6), 1.0, 1.0}, {QDateTime(QDate(2001, 12, 3), QTime(18, 0)), 2.0, 0.0}}
            << Points{{day + 0.75, 2}, {day + 1, 0}, {day + 2, 0}, {day + 3, 1}}
            << Points{{day + 0.75, 0}, {day + 1, 0}, {day + 2, 0}, {day + 3, 1}}
            << Points{{day + 0.75, 2}, {day + 1, 0}, {day + 2, 0}, {day + 3, 2}};
        QTest::newRow("no rows") << true << Rows{} << Points{} << Points{} << Points{};
    }

    void lines()
    {
        QFETCH(bool, dates);
        QFETCH(Rows, rows);
        QFETCH(Points, in);
        QFETCH(Points, out);
        QFETCH(Points, total);
        const ChartScale::Lines l = linesOf(rows, dates);
        QCOMPARE(l.in, in);
        QCOMPARE(l.out, out);
        QCOMPARE(l.total, total);
    }

    // Filling stops short of a span no chart could show: a stray X far off the others
    // leaves the rows as they are rather than a line of millions of zeros.
    void fillLimit_data()
    {
        QTest::addColumn<bool>("dates");
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<int>("points");
        // The limit counts points, both ends included: days 5 to 5 + n - 1 make exactly n points,
        // and one day more leaves just the two rows given.
        const int n = ChartScale::maxFilled;
        QTest::newRow("days: the longest span filled") << true << Rows{{qlonglong(5), 1.0, 1.0}, {qlonglong(5 + n - 1), 1.0, 1.0}}
                                                       << n;
        QTest::newRow("days: one day more") << true << Rows{{qlonglong(5), 1.0, 1.0}, {qlonglong(5 + n), 1.0, 1.0}} << 2;
        QTest::newRow("hours: a stray hour") << false << Rows{{qlonglong(3), 1.0, 1.0}, {1e12, 1.0, 1.0}} << 2;
    }

    // The sizes are compared first because last() needs a list that isn't empty. The final total
    // of 1 + 1 = 2 shows that the last row itself is kept, not a filled zero.
    void fillLimit()
    {
        QFETCH(bool, dates);
        QFETCH(Rows, rows);
        QFETCH(int, points);
        const ChartScale::Lines l = linesOf(rows, dates);
        QCOMPARE(l.in.size(), points);
        QCOMPARE(l.out.size(), points);
        QCOMPARE(l.total.size(), points);
        QCOMPARE(l.total.last().y(), 2.0);
    }

    void fit_data()
    {
        QTest::addColumn<bool>("dates");
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<double>("xMin");
        QTest::addColumn<double>("xMax");
        QTest::addColumn<double>("yFirst");
        QTest::addColumn<double>("yLast");
        QTest::addColumn<double>("yStep");
        // The total is on the axis too: 12 + 30 = 42.
        QTest::newRow("hours") << false << Rows{{qlonglong(0), 12.0, 30.0}, {qlonglong(23), 1.0, 2.0}} << 0.0 << 23.0
                               << 0.0 << 50.0 << 10.0;
        // Hours start at 0 whatever the first row's.
        QTest::newRow("hours from 0") << false << Rows{{qlonglong(4), 1.0, 0.0}} << 0.0 << 4.0 << 0.0 << 1.0 << 1.0;
        // A lone X would give an axis without width, so 4 becomes 3 to 5.
        QTest::newRow("a single X gets one either side") << true << Rows{{qlonglong(4), 0.0, 0.0}} << 3.0 << 5.0 << 0.0
                                                         << 1.0 << 1.0;
        // The value axis starts from 0, not 900: 950 / 5 = 190 gives a step of 200 and a last tick
        // of 1000.
        QTest::newRow("the axis keeps 0 over large values")
            << true << Rows{{qlonglong(1), 900.0, 0.0}, {qlonglong(2), 950.0, 0.0}} << 1.0 << 2.0 << 0.0 << 1000.0
            << 200.0;
        // The lowest figure is -7 and the highest 2, the total being -5. 9 / 5 = 1.8 gives a step
        // of 2, hence ticks from -8 to 2.
        QTest::newRow("negative figures") << true << Rows{{qlonglong(1), -7.0, 2.0}} << 0.0 << 2.0 << -8.0 << 2.0 << 2.0;
    }

    void fit()
    {
        QFETCH(bool, dates);
        QFETCH(Rows, rows);
        QFETCH(double, xMin);
        QFETCH(double, xMax);
        QFETCH(double, yFirst);
        QFETCH(double, yLast);
        QFETCH(double, yStep);
        ChartScale::Fit f;
        QVERIFY(ChartScale::fit(linesOf(rows, dates), &f));
        QCOMPARE(f.xMin, xMin);
        QCOMPARE(f.xMax, xMax);
        QCOMPARE(f.y.first + 1.0, yFirst + 1.0);
        QCOMPARE(f.y.last, yLast);
        QCOMPARE(f.y.step, yStep);
    }

    // The only row has a null X, so there are no points and fit() returns false. The 7 set
    // beforehand shows that xMin is then left as the caller had it.
    void nothingToFit()
    {
        ChartScale::Fit f;
        f.xMin = 7;
        QVERIFY(!ChartScale::fit(linesOf(Rows{{QVariant(), 1.0, 1.0}}, false), &f));
        QCOMPARE(f.xMin, 7.0);
    }
};

// Runs the slots without creating an application object. The .moc include below is needed because
// the Q_OBJECT class is defined in a .cpp file.
QTEST_APPLESS_MAIN(tst_ChartScale)
#include "tst_chartscale.moc"
