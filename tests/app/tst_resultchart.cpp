// SPDX-License-Identifier: GPL-3.0-or-later
// The chart panel as the main window and a day's window show it: what it draws for hours
// and days without a row, and a report of one day.
#include "report/gui/ResultChart.h"
#include "report/DayNumber.h"
#include "data/ResultQuery.h"

#include "report/gui/ChartView.h"

#include <QTest>

using Points = QList<QPointF>;
using Rows = QVector<QVector<QVariant>>;

namespace {

const QColor inColour = Qt::red;
const QColor outColour = Qt::green;
const QColor totalColour(0, 128, 255);

// A panel the size of the main window's, shown.
struct ShownChart
{
    QWidget window;
    ResultQuery query;
    ResultChart *chart = nullptr;

    ShownChart()
    {
        window.resize(821, 281);
        chart = new ResultChart(&window);
        chart->setGeometry(0, 0, 821, 281);
        chart->setQuery(&query);
        window.show();
    }
};

// Where a value is drawn, in the panel's pixels, as the chart's last paint placed it.
QPoint placeOf(const ResultChart &chart, int, const QPointF &value)
{
    return chart.chartView()->mapTo(&chart, chart.chartLayout().map(value).toPoint());
}

// Pixels of exactly this colour within radius of centre.
int pixelsOf(const QImage &image, const QPoint &centre, int radius, const QColor &colour)
{
    const QRect area = QRect(centre - QPoint(radius, radius), centre + QPoint(radius, radius)) & image.rect();
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if ((image.pixel(x, y) | 0xff000000u) == colour.rgb())
                ++n;
        }
    }
    return n;
}

// With ATS_SCREENSHOT_DIR set the picture is kept for a person to look at.
QImage grabbed(ResultChart &chart, const QString &name)
{
    const QImage image = chart.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QString dir = qEnvironmentVariable("ATS_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        image.save(dir + QStringLiteral("/resultchart-") + name + QStringLiteral(".png"));
    return image;
}

} // namespace

class tst_ResultChartPanel : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    void missingRowsDrawZero_data()
    {
        QTest::addColumn<bool>("hours");
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<Points>("in");
        QTest::addColumn<Points>("total");
        // The hours are numbered from 1 (00:00 to 01:00) as the report gives them; the
        // printed chart starts at 0 all the same, and so does this one.
        QTest::newRow("hours: a quiet night and a quiet afternoon")
            << true << Rows{{qlonglong(6), 3.0, QString(), 1.0, QString()}, {qlonglong(3), 2.0, QString(), 0.0, QString()},
                            {qlonglong(7), 4.0, QString(), 4.0, QString()}}
            << Points{{0, 0}, {1, 0}, {2, 0}, {3, 2}, {4, 0}, {5, 0}, {6, 3}, {7, 4}}
            << Points{{0, 0}, {1, 0}, {2, 0}, {3, 2}, {4, 0}, {5, 0}, {6, 4}, {7, 8}};
        // No zeros after the last row, as on the page. 37226 is 01.12.2001.
        QTest::newRow("days: a weekday left out of the period")
            << false << Rows{{"2001-12-01", 1.0, QString(), 1.0, QString()}, {"2001-12-04", 2.0, QString(), 0.5, QString()},
                             {"2001-12-02", 3.0, QString(), 0.0, QString()}}
            << Points{{37226, 1}, {37227, 3}, {37228, 0}, {37229, 2}}
            << Points{{37226, 2}, {37227, 3}, {37228, 0}, {37229, 2.5}};
    }

    void missingRowsDrawZero()
    {
        QFETCH(bool, hours);
        QFETCH(Rows, rows);
        QFETCH(Points, in);
        QFETCH(Points, total);
        ResultQuery query;
        ResultChart chart;
        chart.setQuery(&query);
        if (hours) {
            chart.switchToHours();
            query.setRows({"HON", "I", "TM I", "O", "TM O"}, rows);
        } else {
            chart.switchToDays();
            query.setRows({"CDATE", "I", "TMI", "O", "TMO"}, rows);
        }
        QCOMPARE(chart.points(ResultChart::In), in);
        QCOMPARE(chart.points(ResultChart::Total), total);
        QCOMPARE(chart.points(ResultChart::Out).size(), in.size());
        // Lines of many points carry no marks.
        for (int i = 0; i < 3; ++i)
            QVERIFY(!chart.picture().lines.at(i).marks);
    }

    // Between two busy hours the line goes down to 0 for the hours without calls; it does
    // not run straight across them.
    void gapIsDrawnAtZero()
    {
        ShownChart shown;
        ResultChart &chart = *shown.chart;
        QVERIFY(QTest::qWaitForWindowExposed(&shown.window));
        chart.switchToHours();
        shown.query.setRows({"HON", "I", "TM I", "O", "TM O"},
                            {{qlonglong(2), 10.0, QString(), 2.0, QString()},
                             {qlonglong(8), 10.0, QString(), 2.0, QString()}});
        const QImage image = grabbed(chart, QStringLiteral("hours-gap"));
        const QPoint zero = placeOf(chart, ResultChart::Total, {5, 0});
        const QPoint across = placeOf(chart, ResultChart::Total, {5, 12});
        QVERIFY(across.y() < zero.y() - 40);
        QVERIFY2(pixelsOf(image, zero, 2, totalColour) > 0, "no line at 0 in the gap");
        QCOMPARE(pixelsOf(image, across, 4, totalColour), 0);
        QCOMPARE(pixelsOf(image, placeOf(chart, ResultChart::In, {5, 10}), 4, inColour), 0);
    }

    // A report of one day has one row: each figure is drawn as a mark at its place, in
    // the middle of the bottom axis.
    void oneDayIsDrawn()
    {
        ShownChart shown;
        ResultChart &chart = *shown.chart;
        QVERIFY(QTest::qWaitForWindowExposed(&shown.window));
        chart.switchToDays();
        shown.query.setRows({"CDATE", "I", "TMI", "O", "TMO"}, {{"2001-12-07", 5.0, QString(), 2.0, QString()}});
        const double day = double(DayNumber::fromDate(QDate(2001, 12, 7)));
        const QPointF values[3] = {{day, 5}, {day, 2}, {day, 7}};
        const QColor colours[3] = {inColour, outColour, totalColour};
        for (int i = 0; i < 3; ++i)
            QCOMPARE(chart.points(i), Points{values[i]});

        const QImage image = grabbed(chart, QStringLiteral("one-day"));
        const QRect plot = chart.chartLayout().plot.toRect().translated(chart.chartView()->pos());
        const QRgb background = image.pixel(plot.left() + 5, plot.top() + 5);
        for (int i = 0; i < 3; ++i) {
            const QPoint at = placeOf(chart, i, values[i]);
            QVERIFY2(plot.contains(at), qPrintable(QStringLiteral("%1,%2").arg(at.x()).arg(at.y())));
            QVERIFY(std::abs(at.x() - plot.center().x()) <= 2);
            // A mark, not a line's end: more of the colour than a line leaves there.
            QVERIFY2(pixelsOf(image, at, 3, colours[i]) >= 20, qPrintable(colours[i].name()));
            QVERIFY(image.pixel(at) != background);
        }
        // Away from the marks the plot is bare.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(pixelsOf(image, placeOf(chart, i, {day - 0.5, values[i].y()}), 4, colours[i]), 0);

        // The next report's lines go without marks again.
        shown.query.close();
        shown.query.setRows({"CDATE", "I", "TMI", "O", "TMO"},
                            {{"2001-12-07", 5.0, QString(), 2.0, QString()}, {"2001-12-08", 1.0, QString(), 1.0, QString()}});
        const QImage two = grabbed(chart, QStringLiteral("two-days"));
        for (int i = 0; i < 3; ++i) {
            const QPoint at = placeOf(chart, i, chart.points(i).at(0));
            QVERIFY2(pixelsOf(two, at, 3, colours[i]) < 20, qPrintable(colours[i].name()));
        }
    }
};

QTEST_MAIN(tst_ResultChartPanel)
#include "tst_resultchart.moc"
