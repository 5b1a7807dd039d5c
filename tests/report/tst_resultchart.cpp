// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/gui/ResultChart.h"
#include "report/DayNumber.h"
#include "data/ResultQuery.h"

#include "report/gui/ChartView.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>

using Points = QList<QPointF>;
using Rows = QVector<QVector<QVariant>>;

// Feeds a ResultChart from a ResultQuery filled by hand and checks what it makes of the rows: the
// points of its three lines, its axis, its status bar and the painted picture. The chart reads the
// rows when the query opens, and its mode, days or hours, decides which column gives X. Points can
// be read straight after the query changes, but plot, ticks and legend positions come from a
// paint, so the tests grab the widget before they look at the layout. Dates appear on the axis as
// day numbers.
class tst_ResultChart : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void startsOnDays();
    void pointsInAscendingX_data();
    void pointsInAscendingX();
    void followsTheQuery();
    void switchChangesAxis();
    void singleRow_data();
    void singleRow();
    void statusBar();
    void drawsBothKinds();
    void drawnInItsPlace_data();
    void drawnInItsPlace();
    void dayLabels_data();
    void dayLabels();
};

namespace {

// The chart painted at its size now, and where the paint put its plot and labels.
const ChartLayout &painted(ResultChart &chart)
{
    // grab() paints the widget at once, without waiting for the event loop. Without it the layout
    // would still describe an earlier paint, with an older size or older rows, or no paint at all.
    chart.chartView()->grab();
    return chart.chartLayout();
}

} // namespace

void tst_ResultChart::initTestCase()
{
    // Set once for the whole run, so that text formatted with the default locale does not vary
    // with the settings of the machine.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
}

void tst_ResultChart::startsOnDays()
{
    ResultChart chart;
    QVERIFY(chart.xIsDate());
    QCOMPARE(chart.xColumn(), QStringLiteral("CDATE"));
    QCOMPARE(chart.bottomAxisTitle(), QStringLiteral("Дни"));
    QCOMPARE(chart.height(), 281);
    QStringList names;
    for (const ChartLine &line : chart.picture().lines)
        names << line.name;
    // The order matters as well as the names: other tests fetch points by index 0 to 2, and the
    // line at index 2, the total, has its colour checked next.
    QCOMPARE(names, (QStringList{QStringLiteral("Вход"), QStringLiteral("Исход"), QStringLiteral("Общее")}));
    QCOMPARE(chart.picture().lines.at(2).colour, QColor(0, 128, 255));
    QCOMPARE(chart.picture().title, QStringLiteral("Загруженность линии"));
    QCOMPARE(chart.picture().yTitle, QStringLiteral("Минуты"));
    QCOMPARE(chart.picture().legend, ChartPicture::Legend::Right);
    // No input: clicks and the keyboard go past it.
    QVERIFY(chart.chartView()->testAttribute(Qt::WA_TransparentForMouseEvents));
    QCOMPARE(chart.chartView()->focusPolicy(), Qt::NoFocus);
}

// Each case gives rows and the points expected of the three lines, the total being incoming plus
// outgoing for the same X: 3.5 and 1.0 on 03.12.2001 give 4.5 at 37228. The rows leave no day or
// hour out, and the hours begin at 0, so no filled-in points enter here; switchChangesAxis()
// covers those.
void tst_ResultChart::pointsInAscendingX_data()
{
    QTest::addColumn<bool>("hours");
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<Points>("in");
    QTest::addColumn<Points>("out");
    QTest::addColumn<Points>("total");

    // 37226 is 01.12.2001.
    QTest::newRow("days out of order")
        << false << QStringList{"CDATE", "I", "TMI", "O", "TMO"}
        << Rows{{"2001-12-03", 3.5, "", 1.0, ""},
                {"2001-12-01", 1.0, "", 10.0, ""},
                {"2001-12-02", 0.0, "", 0.25, ""}}
        << Points{{37226, 1.0}, {37227, 0.0}, {37228, 3.5}}
        << Points{{37226, 10.0}, {37227, 0.25}, {37228, 1.0}}
        << Points{{37226, 11.0}, {37227, 0.25}, {37228, 4.5}};
    // The columns are found whatever their case: the hours mode names its column "hon", while this
    // result has "HON", "i" and "o".
    QTest::newRow("hours out of order, column case differs")
        << true << QStringList{"HON", "i", "TM I", "o", "TM O"}
        << Rows{{qlonglong(2), qlonglong(4), "", qlonglong(2), ""},
                {qlonglong(0), qlonglong(7), "", qlonglong(5), ""},
                {qlonglong(1), qlonglong(1), "", qlonglong(0), ""}}
        << Points{{0, 7}, {1, 1}, {2, 4}}
        << Points{{0, 5}, {1, 0}, {2, 2}}
        << Points{{0, 12}, {1, 1}, {2, 6}};
    // The sort has to be stable. Hour 1 comes twice, with 1 and then 3 incoming, and both points
    // stay, in that order, neither merged nor swapped.
    QTest::newRow("equal X keep row order")
        << true << QStringList{"hon", "I", "O"}
        << Rows{{1, 1, 10}, {0, 2, 20}, {1, 3, 30}}
        << Points{{0, 2}, {1, 1}, {1, 3}}
        << Points{{0, 20}, {1, 10}, {1, 30}}
        << Points{{0, 22}, {1, 11}, {1, 33}};
    // A null keeps its point instead of dropping it, so the lines stay equally long and the total
    // still adds up: at hour 1, nothing and 4 make 4.
    QTest::newRow("null Y counts as 0")
        << true << QStringList{"hon", "I", "O"}
        << Rows{{1, QVariant(), 4}, {0, 3, QVariant()}}
        << Points{{0, 3}, {1, 0}}
        << Points{{0, 0}, {1, 4}}
        << Points{{0, 3}, {1, 4}};
}

void tst_ResultChart::pointsInAscendingX()
{
    QFETCH(bool, hours);
    QFETCH(QStringList, columns);
    QFETCH(Rows, rows);

    // The query is declared before the chart here and in the other tests, so it is destroyed after
    // it and the chart does not outlive the query it was given.
    ResultQuery query;
    ResultChart chart;
    chart.setQuery(&query);
    if (hours)
        chart.switchToHours();
    else
        chart.switchToDays();
    // Nothing tells the chart to refresh: putting rows into the query must be enough for it to
    // read them in the mode chosen above.
    query.setRows(columns, rows);

    QTEST(chart.points(ResultChart::In), "in");
    QTEST(chart.points(ResultChart::Out), "out");
    QTEST(chart.points(ResultChart::Total), "total");
}

void tst_ResultChart::followsTheQuery()
{
    ResultQuery query;
    query.setRows({"CDATE", "I", "O"}, {{"2001-12-02", 1, 2}, {"2001-12-01", 3, 4}});
    QSignalSpy moves(&query, &ResultQuery::currentRowChanged);
    query.setCurrentRow(1);
    // The test's own move to row 1 was recorded too; clearing the spy leaves just the moves that
    // the chart might cause while reading.
    moves.clear();

    // Created over an open result: it reads at once, and leaves the current row alone.
    ResultChart chart;
    chart.setQuery(&query);
    // The rows are sorted for drawing while the query keeps its own order: its row 1, 01.12.2001
    // with 3 incoming, becomes the first point.
    QCOMPARE(chart.points(ResultChart::In), (Points{{37226, 3}, {37227, 1}}));
    QCOMPARE(query.currentRow(), 1);
    QCOMPARE(moves.count(), 0);

    // Walking the rows does not make it read again: the rows changed behind its back stay
    // undrawn until the query opens anew.
    query.setRows({"CDATE", "I", "O"}, {{"2001-12-02", 1, 2}, {"2001-12-01", 3, 4}});
    const Points before = chart.points(ResultChart::In);
    query.setCurrentRow(0);
    query.setCurrentRow(1);
    QCOMPARE(chart.points(ResultChart::In), before);

    query.close();
    // Closing the query empties all three lines but leaves the mode alone, hence the days title
    // checked after the loop.
    for (int i = 0; i < 3; ++i)
        QVERIFY(chart.points(i).isEmpty());
    QCOMPARE(chart.bottomAxisTitle(), QStringLiteral("Дни"));

    // An open result without rows draws no points.
    query.setRows({"CDATE", "I", "O"}, {});
    QVERIFY(chart.points(ResultChart::Total).isEmpty());
}

void tst_ResultChart::switchChangesAxis()
{
    ResultQuery query;
    ResultChart chart;
    chart.setQuery(&query);

    chart.switchToHours();
    QVERIFY(!chart.xIsDate());
    QCOMPARE(chart.xColumn(), QStringLiteral("hon"));
    QCOMPARE(chart.bottomAxisTitle(), QStringLiteral("Часы"));
    // An empty chart of hours shows the hours of a day.
    QCOMPARE(chart.picture().xMin, 0.0);
    QCOMPARE(chart.picture().xMax, 23.0);

    // The result also carries a CDATE column, so this shows that the mode picks X, not the columns
    // that happen to be there.
    query.setRows({"HON", "I", "O", "CDATE"}, {{qlonglong(8), 1, 1, "2001-12-01"}, {qlonglong(20), 2, 2, "2001-12-02"}});
    // From hour 0, with 0 for the hours without a row.
    const Points hourPoints = chart.points(ResultChart::In);
    // Rows for hours 8 and 20 give 21 points, 0 to 20, so an index equals its hour. The axis
    // likewise ends at the last hour with a row, 20, and no longer at the 23 of the empty chart.
    QCOMPARE(hourPoints.size(), 21);
    QCOMPARE(hourPoints.at(8), QPointF(8, 1));
    QCOMPARE(hourPoints.at(20), QPointF(20, 2));
    QCOMPARE(hourPoints.at(9), QPointF(9, 0));
    QCOMPARE(chart.picture().xMin, 0.0);
    QCOMPARE(chart.picture().xMax, 20.0);

    // Selecting a report kind does not switch by itself; the next run does.
    query.close();
    chart.switchToDays();
    QVERIFY(chart.xIsDate());
    QCOMPARE(chart.xColumn(), QStringLiteral("CDate"));
    QCOMPARE(chart.bottomAxisTitle(), QStringLiteral("Дни"));
    QCOMPARE(chart.picture().xTitle, QStringLiteral("Дни"));

    // The three rows are out of order and far apart; the first and last days set the range.
    query.setRows({"CDATE", "I", "O"}, {{"2001-12-31", 1, 1}, {"2001-12-01", 2, 2}, {"2001-12-15", 0, 0}});
    const Points dayPoints = chart.points(ResultChart::Total);
    // One point for each day from 1 to 31 December, so an index is the day of the month less one:
    // index 14 is the 15th, 37226 + 14 = 37240. The totals are 2 + 2 = 4 on the 1st and 1 + 1 = 2
    // on the 31st.
    QCOMPARE(dayPoints.size(), 31);
    QCOMPARE(dayPoints.at(0), QPointF(37226, 4));
    QCOMPARE(dayPoints.at(14), QPointF(37240, 0));
    QCOMPARE(dayPoints.at(30), QPointF(37256, 2));
    // The axis runs from the first day to the last, the first labelled "dd.MM.yyyy".
    QCOMPARE(chart.picture().xMin, 37226.0);
    QCOMPARE(chart.picture().xMax, 37256.0);
    // The size is set before painting because the layout is worked out for the size the chart has
    // when it is painted.
    chart.resize(821, 281);
    const ChartLayout &layout = painted(chart);
    QVERIFY(layout.drawn);
    QVERIFY(!layout.xTicks.isEmpty());
    QCOMPARE(layout.xTicks.first().text, QStringLiteral("01.12.2001"));
    QCOMPARE(layout.xTicks.first().value, 37226.0);

    // The left axis starts at 0 and reaches the largest total.
    QCOMPARE(layout.y.first, 0.0);
    // 4 is the total of 01.12.2001, the largest of the three rows. The axis may end above it, at a
    // rounder value, but not below.
    QVERIFY(layout.y.last >= 4.0);
}

void tst_ResultChart::singleRow_data()
{
    QTest::addColumn<bool>("hours");
    QTest::newRow("day") << false;
    QTest::newRow("hour") << true;
}

void tst_ResultChart::singleRow()
{
    QFETCH(bool, hours);
    ResultQuery query;
    ResultChart chart;
    chart.setQuery(&query);
    if (hours) {
        chart.switchToHours();
        // Hour 0 is chosen on purpose: the hours are filled up from 0, so a single row for hour 5
        // would give six points instead of one.
        query.setRows({"hon", "I", "O"}, {{qlonglong(0), 5, 0}});
    } else {
        // No switch is needed here, since a new chart starts on days.
        query.setRows({"CDATE", "I", "O"}, {{"2001-12-07", 5, 0}});
    }
    // The outgoing line has its point as well, although its value is 0.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(chart.points(i).size(), 1);
    const double x = chart.points(0).at(0).x();
    // The one point lies inside the axis, not on a range of zero width.
    QVERIFY(chart.picture().xMin < x && x < chart.picture().xMax);
}

void tst_ResultChart::statusBar()
{
    QWidget window;
    window.resize(821, 400);
    // The chart lives on the stack and has a parent. Declared after the window, it is destroyed
    // first and leaves the window's children; the other way round, the window would delete an
    // object it does not own on the heap.
    ResultChart chart(&window);
    chart.setGeometry(0, 400 - 281, 821, 281);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    chart.setPanelText(0, QStringLiteral("Выполнить запрос..."));
    chart.setPanelText(1, QStringLiteral("Всего отобрано записей: 31"));
    // There are two panels, 0 and 1. Text for another index is dropped, and reading that index
    // gives an empty string.
    chart.setPanelText(2, QStringLiteral("ignored"));
    chart.repaintStatus();
    QCOMPARE(chart.panelText(0), QStringLiteral("Выполнить запрос..."));
    QCOMPARE(chart.panelText(1), QStringLiteral("Всего отобрано записей: 31"));
    QCOMPARE(chart.panelText(2), QString());

    QStatusBar *bar = chart.statusBar();
    QCOMPARE(bar->parentWidget(), &chart);
    QCOMPARE(bar->height(), 19);
    QVERIFY(!bar->isSizeGripEnabled());
    QCOMPARE(bar->geometry().bottom(), chart.contentsRect().bottom());
    QCOMPARE(bar->width(), chart.contentsRect().width());

    const auto labels = bar->findChildren<QLabel *>();
    QCOMPARE(labels.size(), 2);
    // The labels are told apart by their text, so the test does not depend on the order in which
    // findChildren() returns them.
    QLabel *first = labels.at(0)->text() == chart.panelText(0) ? labels.at(0) : labels.at(1);
    QLabel *second = first == labels.at(0) ? labels.at(1) : labels.at(0);
    QCOMPARE(first->width(), 200);
    QVERIFY(second->geometry().left() >= first->geometry().right());
    // The last panel runs to the right end of the bar.
    QVERIFY(bar->width() - second->geometry().right() < 8);
}

namespace {

// Looks for one pixel of exactly this colour; a blended shade does not count. The image must have
// 32 bits a pixel, because its scan lines are read as QRgb, so callers convert to Format_RGB32
// first. The area is clipped to the image, and an empty one gives false.
bool hasColour(const QImage &image, const QRect &area, const QColor &colour)
{
    const QRgb want = colour.rgb();
    const QRect r = area & image.rect();
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = r.left(); x <= r.right(); ++x) {
            // QColor::rgb() has 0xff in its top byte, so the same byte is forced in the pixel and
            // only red, green and blue decide.
            if ((line[x] | 0xff000000u) == want)
                return true;
        }
    }
    return false;
}

// The three lines are drawn in their colours inside the plot area (the legend
// shows the same colours, so it is left out); with ATS_SCREENSHOT_DIR set the
// pictures are kept for a person to look at.
void checkDrawn(ResultChart &chart, const QString &name)
{
    // Lets the event loop run briefly, so that pending resize and paint events are dealt with
    // before the picture is taken.
    QTest::qWait(20);
    const QImage image = chart.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // grab() returns device pixels, so this holds at a pixel ratio of 1. The search below needs
    // the same, as it uses widget coordinates as pixel positions.
    QCOMPARE(image.size(), chart.size());
    // Read after the grab, whose paint settles the layout. The plot is in the view's coordinates
    // and the image in the chart's, hence the shift by the view's position.
    const QRect plot = chart.chartLayout().plot.toRect().translated(chart.chartView()->pos());
    // Rules out a collapsed plot first, so that a missing colour below means a missing line and
    // not a missing area.
    QVERIFY(plot.width() > 400 && plot.height() > 100);
    QVERIFY2(hasColour(image, plot, Qt::red), qPrintable(name));
    QVERIFY2(hasColour(image, plot, Qt::green), qPrintable(name));
    QVERIFY2(hasColour(image, plot, QColor(0, 128, 255)), qPrintable(name));
    const QString dir = qEnvironmentVariable("ATS_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        QVERIFY(image.save(dir + QStringLiteral("/chart-") + name + QStringLiteral(".png")));
}

} // namespace

void tst_ResultChart::drawsBothKinds()
{
    ResultQuery query;
    QWidget window;
    window.resize(821, 281);
    ResultChart chart(&window);
    chart.setGeometry(0, 0, 821, 281);
    chart.setQuery(&query);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    Rows days;
    for (int d = 1; d <= 31; ++d) {
        const QDate day(2001, 12, d);
        // Qt counts Monday as 1, so 6 and 7 are the weekend. Saturday 01.12.2001 gets 25 incoming
        // and 13 outgoing, Monday 03.12.2001 gets 411 and 289.
        const bool weekend = day.dayOfWeek() >= 6;
        const double in = weekend ? 20 + d % 3 * 5 : 300 + (d * 37) % 120;
        const double out = weekend ? 10 + d % 4 * 3 : 220 + (d * 53) % 90;
        days.append({day.toString(Qt::ISODate), in, QString(), out, QString()});
    }
    // Newest day first, so the drawing also depends on the chart sorting its rows.
    std::reverse(days.begin(), days.end());
    chart.switchToDays();
    query.setRows({"CDATE", "I", "TMI", "O", "TMO"}, days);
    chart.setPanelText(1, QStringLiteral("Всего отобрано записей: 31"));
    checkDrawn(chart, QStringLiteral("days"));
    // A failed check inside checkDrawn() returns from that helper alone. Without this test the
    // hours part would run on after a failure.
    if (QTest::currentTestFailed())
        return;

    query.close();
    Rows hours;
    for (int h = 0; h < 24; ++h) {
        const bool busy = h >= 9 && h <= 18;
        // Hour 9 gives 38.5 incoming and 22 outgoing, quiet hour 3 gives 3.75 and 0.
        hours.append({qlonglong(h), busy ? 30.5 + (h * 7) % 11 : 1.25 * (h % 4),
                      QString(), busy ? 22.0 + (h * 5) % 9 : 0.5 * (h % 3), QString()});
    }
    chart.switchToHours();
    query.setRows({"HON", "I", "TM I", "O", "TM O"}, hours);
    chart.setPanelText(1, QStringLiteral("Всего отобрано записей: 24"));
    checkDrawn(chart, QStringLiteral("hours"));
}

namespace {

// A day-by-day result as the report gives it: one row a day, quiet at the weekend.
Rows dayRows(const QDate &first, int days)
{
    // The values follow from the offset i and not the day of the month: from 01.12.2001, offset 0
    // is a Saturday with 20 and 10, offset 2 a Monday with 374 and 236. Rows come out in date
    // order, dates as ISO text.
    Rows rows;
    for (int i = 0; i < days; ++i) {
        const QDate day = first.addDays(i);
        const bool weekend = day.dayOfWeek() >= 6;
        const double in = weekend ? 20 + i % 3 * 5 : 300 + (i * 37) % 120;
        const double out = weekend ? 10 + i % 4 * 3 : 220 + (i * 53) % 90;
        rows.append({day.toString(Qt::ISODate), in, QString(), out, QString()});
    }
    return rows;
}

} // namespace

// The chart fills the panel above the status bar, its legend at the right beside the plot,
// with the rows and the axis it was given before it was shown or after.
void tst_ResultChart::drawnInItsPlace_data()
{
    QTest::addColumn<bool>("hours");
    QTest::addColumn<bool>("rowsBeforeShow");
    QTest::newRow("hours, rows before") << true << true;
    QTest::newRow("days, rows after") << false << false;
}

void tst_ResultChart::drawnInItsPlace()
{
    QFETCH(bool, hours);
    QFETCH(bool, rowsBeforeShow);
    ResultQuery query;
    // Kept as a lambda so that the same rows can go in before the chart exists or after its window
    // is shown; both orders must end in the same picture.
    const auto fill = [&] {
        if (hours) {
            Rows rows;
            for (int h = 0; h < 24; ++h)
                rows.append({qlonglong(h), 10.0 + h, QString(), 40.0 - h, QString()});
            query.setRows({"HON", "I", "TM I", "O", "TM O"}, rows);
        } else {
            query.setRows({"CDATE", "I", "TMI", "O", "TMO"}, dayRows(QDate(2001, 12, 1), 31));
        }
    };
    if (rowsBeforeShow)
        fill();
    QWidget window;
    window.resize(821, 281);
    ResultChart chart(&window);
    chart.setGeometry(0, 0, 821, 281);
    chart.setQuery(&query);
    // With the rows filled in first, the chart has just been attached, still on days, to a result
    // that has no CDATE column. The switch must then bring in the 24 hour points counted below.
    if (hours)
        chart.switchToHours();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    if (!rowsBeforeShow)
        fill();

    ChartView *view = chart.chartView();
    QVERIFY(view->isVisible());
    QCOMPARE(view->geometry().width(), chart.contentsRect().width());
    // QRect::bottom() is the last row of pixels inside, so one more is the first row below the
    // view, where the status bar must start without gap or overlap.
    QCOMPARE(view->geometry().bottom() + 1, chart.statusBar()->geometry().top());
    QCOMPARE(chart.picture().xTitle, hours ? QStringLiteral("Часы") : QStringLiteral("Дни"));
    const Points in = chart.points(ResultChart::In);
    QCOMPARE(in.size(), hours ? 24 : 31);
    // Incoming is 10 + h, so hour 23 has 33.
    if (hours)
        QCOMPARE(in.at(23), QPointF(23, 33));

    const QImage image = chart.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const ChartLayout &layout = chart.chartLayout();
    QVERIFY(layout.drawn);
    // Left of the legend beyond the right of the plot means the two do not overlap, and its right
    // edge must not run off the view. The message gives the positions when this fails.
    QVERIFY2(layout.legend.left() > layout.plot.right() && layout.legend.right() <= view->width(),
             qPrintable(QStringLiteral("legend %1..%2, plot to %3, chart %4").arg(layout.legend.left())
                            .arg(layout.legend.right()).arg(layout.plot.right()).arg(view->width())));
    const QRect plot = layout.plot.toRect().translated(view->pos());
    QVERIFY(hasColour(image, plot, Qt::red));
    // The last hour's incoming point in red where the layout maps it.
    if (hours) {
        // The layout maps to the view's coordinates, so the view's position is added to reach the
        // image's. The 5 by 5 square leaves two pixels on each side for rounding. Outgoing is 17
        // and the total 50 at this hour, well away from 33, so another line does not cover the
        // point.
        const QPoint at = layout.map(in.at(23)).toPoint() + view->pos();
        QVERIFY(hasColour(image, QRect(at - QPoint(2, 2), QSize(5, 5)), Qt::red));
    }
    const QString dir = qEnvironmentVariable("ATS_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        image.save(dir + QStringLiteral("/chart-placed-") + QTest::currentDataTag() + QStringLiteral(".png"));
}


// The periods grow from a month to over eight years, so the labels have to go from steps of days
// to much longer ones. 2024 is a leap year, so 366 days cover it exactly, and the 3000 days begin
// in mid-month.
void tst_ResultChart::dayLabels_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<QDate>("first");
    QTest::addColumn<int>("days");

    // The window's chart.
    QTest::newRow("30 days") << 821 << QDate(2026, 11, 1) << 30;
    QTest::newRow("90 days") << 821 << QDate(2026, 9, 1) << 90;
    QTest::newRow("366 days") << 821 << QDate(2024, 1, 1) << 366;
    QTest::newRow("3000 days") << 821 << QDate(2019, 6, 15) << 3000;
    // A narrow window.
    QTest::newRow("90 days, narrow") << 360 << QDate(2026, 9, 1) << 90;
}

// The labels the days axis draws, read from the axis: on whole days of the period, each
// under its own day, apart from each other, evenly stepped, four or more when there is room.
void tst_ResultChart::dayLabels()
{
    QFETCH(int, width);
    QFETCH(QDate, first);
    QFETCH(int, days);

    ResultQuery query;
    QWidget window;
    window.resize(width, 281);
    ResultChart chart(&window);
    chart.setGeometry(0, 0, width, 281);
    chart.setQuery(&query);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    chart.switchToDays();
    query.setRows({"CDATE", "I", "TMI", "O", "TMO"}, dayRows(first, days));

    const ChartLayout &layout = painted(chart);
    QVERIFY(layout.drawn);
    const double firstX = double(DayNumber::fromDate(first));
    // The first day counts, so 30 days from 01.11.2026 end on the 30th, 29 after the first.
    const double lastX = firstX + days - 1;
    QCOMPARE(layout.xMin, firstX);
    QCOMPARE(layout.xMax, lastX);

    QStringList labels;
    for (const ChartTick &t : layout.xTicks)
        labels << t.text;
    // A narrow chart has room for fewer labels, but two are still required, which also gives the
    // step checks below at least one step to measure.
    QVERIFY2(labels.size() >= (width >= 800 ? 4 : 2), qPrintable(labels.join(QLatin1Char(' '))));
    const QRectF plot = layout.plot;
    const QFontMetricsF fm(layout.font);
    QList<double> xs;
    // Far to the left of the chart, so the first label passes the gap check with nothing before
    // it.
    double previousRight = -1e9;
    for (const ChartTick &t : layout.xTicks) {
        const QString &label = t.text;
        const double x = t.value;
        QCOMPARE(x, std::floor(x));
        QVERIFY2(x >= firstX && x <= lastX, qPrintable(label));
        // The text must be that of the day the tick stands on, so a label cannot be placed at one
        // day and name another.
        QCOMPARE(label, DayNumber::text(qint64(x)));
        // Drawn whole on the chart, with a quarter of a label free before it at the least.
        const double centre = plot.left() + (x - firstX) / (lastX - firstX) * plot.width();
        const double half = fm.horizontalAdvance(label) / 2;
        QVERIFY2(centre - half >= 0 && centre + half <= chart.chartView()->width(), qPrintable(label));
        // half / 2 is a quarter of the label's width: a label 60 pixels wide needs 15 free pixels
        // after the previous one.
        QVERIFY2(centre - half - previousRight >= half / 2, qPrintable(labels.join(QLatin1Char(' '))));
        previousRight = centre + half;
        xs << x;
    }

    // Steps of equal days, or of months or years (28 to 31 days, 365 or 366); the period's
    // first day labelled and its last day less than a step after the last label.
    QCOMPARE(xs.first(), firstX);
    // Starts at the full number of days, more than a step between two labels can be, so the first
    // step measured replaces it.
    double shortest = lastX - firstX + 1;
    double longest = 0;
    for (qsizetype i = 1; i < xs.size(); ++i) {
        shortest = std::min(shortest, xs.at(i) - xs.at(i - 1));
        longest = std::max(longest, xs.at(i) - xs.at(i - 1));
    }
    // Months differ by up to 3 days, 28 against 31, and years by one. Equal steps of days differ
    // by 0.
    QVERIFY2(longest - shortest <= 3, qPrintable(labels.join(QLatin1Char(' '))));
    // A remainder as long as the longest step would mean that the labels stop early, with room
    // left in the period for another.
    QVERIFY(lastX - xs.last() < longest);

    const QString dir = qEnvironmentVariable("ATS_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        QString name = QString::fromLatin1(QTest::currentDataTag());
        // The comma and its blank go first: "90 days, narrow" becomes "90-days-narrow". With the
        // blanks replaced first, the pair would no longer match and the comma would stay in the
        // file name.
        name.replace(QLatin1String(", "), QLatin1String("-")).replace(QLatin1Char(' '), QLatin1Char('-'));
        QVERIFY(chart.grab().save(dir + QStringLiteral("/chart-") + name + QStringLiteral(".png")));
    }
}

// Widgets need a QApplication, which this macro creates when the tests are built with Qt Widgets;
// the guiless variant would not do.
QTEST_MAIN(tst_ResultChart)
#include "tst_resultchart.moc"
