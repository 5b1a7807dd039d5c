// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/ResultQuery.h"
#include "report/Totals.h"

#include <QTest>

using Rows = QList<Totals::Pair>;
// addColumn and QFETCH handle the row list through Qt's meta-type system, so this has to stand
// before the first use of Rows as a column type.
Q_DECLARE_METATYPE(Rows)

class tst_Totals : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test pairs a slot with its table by the _data suffix; rename one without the other and
    // QFETCH finds no data.
    void labels_data();
    void labels();
    void noRowsLeavesLabels();
    void readsResultPositions_data();
    void readsResultPositions();
    void rowCountText();
};

void tst_Totals::labels_data()
{
    QTest::addColumn<bool>("callCount");
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");

    // A default QVariant holds no value. It is expected to add nothing: 3 + null gives 3.
    const QVariant null;
    const auto ll = [](qlonglong v) { return QVariant(v); };
    QTest::newRow("calls 12,3 + 5,null")
        << true << Rows{{ll(12), ll(3)}, {ll(5), null}} << "17" << "3";
    // Call totals go to the nearest whole number: 2.6 gives 3, 0.4 gives 0.
    QTest::newRow("calls, fraction rounded") << true << Rows{{2.6, 0.4}} << "3" << "0";
    QTest::newRow("calls beyond 32 bits")
        << true << Rows{{ll(3000000000LL), ll(1)}, {ll(3000000000LL), ll(1)}} << "6000000000"
        << "2";
    QTest::newRow("59.5 min") << false << Rows{{59.5, 0.0}} << "0:59:30" << "0:0:0";
    // 62.08 min is 3724.8 s and reads 1:2:4 (3724 s): the part of a second is cut, not rounded up.
    QTest::newRow("62.08 min") << false << Rows{{62.08, null}} << "1:2:4" << "0:0:0";
    QTest::newRow("61 s") << false << Rows{{61.0 / 60, 1.0}} << "0:1:1" << "0:1:0";
    QTest::newRow("3600 s") << false << Rows{{60.0, null}} << "1:0:0" << "0:0:0";
    QTest::newRow("1.5 + 2.25") << false << Rows{{1.5, 1.0}, {2.25, 1.0}} << "0:3:45" << "0:2:0";
    // Hours do not wrap at 24: 1800 min stay 30 h.
    QTest::newRow("30 hours") << false << Rows{{1200.0, 0.0}, {600.0, 0.0}} << "30:0:0"
                              << "0:0:0";
    // 2.05 * 60 is 122.999... in binary; the two-decimal value means 123 s.
    QTest::newRow("2.05 min") << false << Rows{{2.05, 0.29}} << "0:2:3" << "0:0:17";
    // Seconds are cut after the sum, not per row: 0.07 min is 4.2 s, a hundred make 420 s or 7
    // min, while cutting each to 4 s would give 0:6:40.
    QTest::newRow("many 0.01 min") << false << Rows(100, {0.01, 0.07}) << "0:1:0" << "0:7:0";
    QTest::newRow("null O") << false << Rows{{1.0, 2.0}, {1.0, null}} << "0:2:0" << "0:2:0";
    QTest::newRow("integer minutes") << false << Rows{{ll(2), ll(3)}} << "0:2:0" << "0:3:0";
    // Beyond what a total can hold: the mark, never a wrapped figure.
    QTest::newRow("1e20 s as minutes") << false << Rows{{1.0, 1e20 / 60}} << "0:1:0" << "###:##:##";
    // Each value fits as seconds (5.4e18), but their sum of 1.08e19 passes the 64-bit limit of
    // about 9.2e18.
    QTest::newRow("sum beyond 64 bits") << false << Rows{{9e16, 0.0}, {9e16, 0.0}} << "###:##:##" << "0:0:0";
    QTest::newRow("seconds beyond 64 bits") << false << Rows{{4e16, 0.0}} << "###:##:##" << "0:0:0";
    // The mark is set for each total on its own: NaN in the first column leaves the second at
    // 0:1:0.
    QTest::newRow("not a number") << false << Rows{{qQNaN(), 1.0}} << "###:##:##" << "0:1:0";
    QTest::newRow("calls beyond 64 bits")
        << true << Rows{{ll(std::numeric_limits<qint64>::max()), ll(1)}, {ll(1), ll(1)}} << "###" << "2";
    QTest::newRow("calls 1e20") << true << Rows{{1e20, 1.0}} << "###" << "1";
}

void tst_Totals::labels()
{
    QFETCH(bool, callCount);
    QFETCH(Rows, rows);
    QFETCH(QString, in);
    QFETCH(QString, out);
    const auto labels = Totals::compute(rows, callCount);
    // QVERIFY leaves the function on failure, so the lines below do not dereference an empty
    // optional.
    QVERIFY(labels.has_value());
    QCOMPARE(labels->totalIn, QStringLiteral("Всего входящих: ") + in);
    QCOMPARE(labels->totalOut, QStringLiteral("Всего исходящих: ") + out);
}

void tst_Totals::noRowsLeavesLabels()
{
    QVERIFY(!Totals::compute(Rows{}, true).has_value());
    QVERIFY(!Totals::compute(Rows{}, false).has_value());
    // A result with columns but no rows gives no labels either, rather than totals of 0.
    ResultQuery empty;
    empty.setRows({"HON", "I", "O"}, {});
    QVERIFY(!Totals::compute(empty, true).has_value());
}

void tst_Totals::readsResultPositions_data()
{
    QTest::addColumn<bool>("callCount");
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    // Calls add positions 1 and 2: 10 + 3 and 20 + 2. Durations add 1 and 3: 10 + 3 and 30 + 3
    // minutes.
    QTest::newRow("calls: 1 and 2") << true << "13" << "22";
    QTest::newRow("durations: 1 and 3") << false << "0:13:0" << "0:33:0";
}

// Positions differ by mode; the rows hold distinct numbers at each so a wrong column shows.
void tst_Totals::readsResultPositions()
{
    QFETCH(bool, callCount);
    QFETCH(QString, in);
    QFETCH(QString, out);
    ResultQuery q;
    // The call mode takes "X", not "O", for the outgoing total, so the position counts and not the
    // column name.
    q.setRows({"HON", "I", "X", "O", "Y"},
              {{qlonglong(1), qlonglong(10), qlonglong(20), qlonglong(30), qlonglong(40)},
               {qlonglong(2), qlonglong(3), qlonglong(2), qlonglong(3), QVariant()}});
    const auto labels = Totals::compute(q, callCount);
    QVERIFY(labels.has_value());
    QCOMPARE(labels->totalIn, QStringLiteral("Всего входящих: ") + in);
    QCOMPARE(labels->totalOut, QStringLiteral("Всего исходящих: ") + out);
}

void tst_Totals::rowCountText()
{
    QCOMPARE(Totals::rowCountText(0), QStringLiteral("Всего отобрано записей: 0"));
    QCOMPARE(Totals::rowCountText(24), QStringLiteral("Всего отобрано записей: 24"));
}

QTEST_APPLESS_MAIN(tst_Totals)
#include "tst_totals.moc"
