// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/ChartData.h"

#include <QTest>

// Covers the two steps from text to chart: readNumber() on one piece, then fromLines() on a list
// whose first line holds the titles and whose later lines hold one series each, with semicolons
// between the pieces.
class tst_ChartData : public QObject
{
    Q_OBJECT

private slots:
    void readNumber_data()
    {
        QTest::addColumn<QString>("piece");
        QTest::addColumn<double>("expected");
        QTest::newRow("decimal comma") << "1,5" << 1.5;
        QTest::newRow("ended by semicolon") << "1,5;" << 1.5;
        QTest::newRow("whole") << "24" << 24.0;
        QTest::newRow("letters") << "abc" << 0.0;
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("minus alone") << "-" << 0.0;
        QTest::newRow("thousands with blank") << "1 234,5" << 1234.5;
        QTest::newRow("thousands with no-break space") << QString("1\u00a0234,5") << 1234.5;
        QTest::newRow("text around digits") << "x12,25 мин" << 12.25;
        // The comma alone parts the fraction. Text that makes no number gives 0, not the part that
        // could be read.
        QTest::newRow("point is no decimal separator") << "1.5" << 0.0;
        QTest::newRow("two commas") << "1,2,3" << 0.0;
        QTest::newRow("negative") << "-3,5" << -3.5;
    }

    void readNumber()
    {
        QFETCH(QString, piece);
        QFETCH(double, expected);
        QCOMPARE(ChartData::readNumber(piece), expected);
    }

    void backgroundOnly_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("no lines") << QStringList();
        QTest::newRow("one line") << QStringList{"a;b;"};
        QTest::newRow("empty first line") << QStringList{"", "1;"};
        QTest::newRow("empty second line") << QStringList{"a;", "", "1;"};
        // There must be as many value lines as titles: three titles with two value lines leave the
        // background alone, and so does one title with two.
        QTest::newRow("too few value lines") << QStringList{"a;b;c;", "1;", "2;"};
        QTest::newRow("too many value lines") << QStringList{"a;", "1;", "2;"};
        QTest::newRow("empty result of a template")
            << QStringList{"Общее;Входящие;Исходящие;", "", "", ""};
    }

    void backgroundOnly()
    {
        QFETCH(QStringList, lines);
        const ChartData data = ChartData::fromLines(lines);
        QVERIFY(data.backgroundOnly);
        QVERIFY(data.series.isEmpty());
    }

    void series()
    {
        // A closing semicolon adds no piece, while an empty piece counts as 0: "0;2;;0;0;2,5;"
        // gives six values. The series may differ in length, as the second has three, with "abc"
        // read as 0.
        const ChartData data = ChartData::fromLines(
            {"Общее;Входящие", "0;2;;0;0;2,5;", "0;1,5;abc"});
        QVERIFY(!data.backgroundOnly);
        QCOMPARE(data.titles, QStringList({"Общее", "Входящие"}));
        QCOMPARE(data.series.size(), 2);
        QCOMPARE(data.series.at(0), QVector<double>({0, 2, 0, 0, 0, 2.5}));
        QCOMPARE(data.series.at(1), QVector<double>({0, 1.5, 0}));
    }

    void seriesWithEmptyThirdLine()
    {
        // Only the first two lines decide background-only; a later empty line is one 0.
        const ChartData data = ChartData::fromLines({"a;b;", "1;", ""});
        QVERIFY(!data.backgroundOnly);
        QCOMPARE(data.series.at(1), QVector<double>({0}));
    }
};

// No application object is created, so a test added here cannot rely on an event loop or on GUI
// classes.
QTEST_APPLESS_MAIN(tst_ChartData)
#include "tst_chartdata.moc"
