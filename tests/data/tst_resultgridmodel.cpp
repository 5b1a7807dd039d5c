// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/ResultGridModel.h"
#include "data/ResultQuery.h"

#include <QAbstractItemModelTester>
#include <QDateTime>
#include <QSignalSpy>
#include <QTest>

// Checks how ResultGridModel presents a ResultQuery as a read-only grid. Most tests fill a query
// with setRows, hand its address to the model, and then read titles, cells and flags back through
// the model interface. Later setRows and close calls on that same query must reach the model as
// resets, without a second setQuery. The cell formatting is also tested alone through the static
// displayText, fed from a table of values. Expected texts use a decimal comma, so the Russian
// default locale is set before the tests run.
class tst_ResultGridModel : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void headersAndCells();
    void displayText_data();
    void displayText();
    void resetOnReopenAndClose();
    void readOnly();
};

void tst_ResultGridModel::initTestCase()
{
    // QLocale objects default-constructed after this point take the Russian locale, whatever the
    // machine is set to.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
}

void tst_ResultGridModel::headersAndCells()
{
    // Declared before the model, so it is destroyed after it: the model is given only a pointer
    // and follows this object.
    ResultQuery query;
    query.setRows({QStringLiteral("CDATE"), QStringLiteral("I"), QStringLiteral("TMI")},
                  {{QStringLiteral("2001-12-01"), 12.5, QStringLiteral("00:12:30")},
                   {QStringLiteral("2001-12-02"), QVariant(), QStringLiteral("00:00:00")}});
    ResultGridModel model;
    // Attached before setQuery, so the tester also watches the switch from an empty model to a
    // filled one.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setQuery(&query);

    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.columnCount(), 3);
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("CDATE"));
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("I"));
    QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("TMI"));
    // The ISO text of CDATE comes out as a day, while the time text in TMI below stays as entered.
    QCOMPARE(model.data(model.index(0, 0)).toString(), QStringLiteral("01.12.2001"));
    QCOMPARE(model.data(model.index(0, 1)).toString(), QStringLiteral("12,5"));
    QCOMPARE(model.data(model.index(1, 1)).toString(), QString());
    QCOMPARE(model.data(model.index(1, 2)).toString(), QStringLiteral("00:00:00"));
    // Numbers right, texts left, as grids show them.
    QCOMPARE(model.data(model.index(0, 1), Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask,
             int(Qt::AlignRight));
    QCOMPARE(model.data(model.index(0, 2), Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask,
             int(Qt::AlignLeft));
}

void tst_ResultGridModel::displayText_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("text");

    QTest::newRow("day") << QVariant(QDate(2001, 12, 1)) << "01.12.2001";
    QTest::newRow("day 0") << QVariant(QDate(1899, 12, 30)) << "30.12.1899";
    QTest::newRow("moment") << QVariant(QDateTime(QDate(2001, 12, 7), QTime(14, 5, 7))) << "07.12.2001 14:05:07";
    QTest::newRow("integer") << QVariant(qlonglong(1234567)) << "1234567";
    QTest::newRow("negative integer") << QVariant(qlonglong(-42)) << "-42";
    // Too large for 32 bits, so a narrowing conversion would show here.
    QTest::newRow("wide integer") << QVariant(qlonglong(79161234567LL)) << "79161234567";
    QTest::newRow("whole double") << QVariant(25.0) << "25";
    QTest::newRow("decimal comma") << QVariant(1234.5) << "1234,5";
    QTest::newRow("three decimals") << QVariant(0.125) << "0,125";
    // The sum is stored as about 0.30000000000000004; the text must be rounded below 17
    // significant digits to give 0,3.
    QTest::newRow("binary noise") << QVariant(0.1 + 0.2) << "0,3";
    QTest::newRow("small") << QVariant(0.00001) << "0,00001";
    QTest::newRow("large, no exponent") << QVariant(1e16) << "10000000000000000";
    // Negative zero equals 0.0 but keeps its sign bit, which plain formatting can print as "-0".
    QTest::newRow("negative zero") << QVariant(-0.0) << "0";
    QTest::newRow("zero") << QVariant(0.0) << "0";
    QTest::newRow("null") << QVariant() << "";
    QTest::newRow("text as it is") << QVariant(QStringLiteral(" 05:00:00 ")) << " 05:00:00 ";
}

void tst_ResultGridModel::displayText()
{
    QFETCH(QVariant, value);
    QFETCH(QString, text);
    QCOMPARE(ResultGridModel::displayText(value), text);
}

void tst_ResultGridModel::resetOnReopenAndClose()
{
    ResultQuery query;
    query.setRows({QStringLiteral("CDATE"), QStringLiteral("I")}, {{QStringLiteral("2001-12-01"), 1}});
    ResultGridModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setQuery(&query);
    // Created after setQuery, so the reset from attaching the query is not counted.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);

    query.setRows({QStringLiteral("HON"), QStringLiteral("I"), QStringLiteral("O"), QStringLiteral("TM I")},
                  {{1, 2, 3, QStringLiteral("x")}, {2, 4, 5, QStringLiteral("y")}, {3, 0, 0, QString()}});
    // A lower bound, because reopening may reset once for closing the old result and again for
    // opening the new one.
    QVERIFY(resets.count() >= 1);
    QCOMPARE(model.columnCount(), 4);
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("HON"));
    QCOMPARE(model.headerData(3, Qt::Horizontal).toString(), QStringLiteral("TM I"));
    QCOMPARE(model.data(model.index(2, 0)).toString(), QStringLiteral("3"));

    // Cleared so that the exact count of 1 below belongs to close alone.
    resets.clear();
    query.close();
    QCOMPARE(resets.count(), 1);
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.columnCount(), 0);
    QVERIFY(!model.data(model.index(0, 0)).isValid());

    // An open result without rows still has its column titles.
    query.setRows({QStringLiteral("HON"), QStringLiteral("I")}, {});
    // Zero rows alone does not mean closed: here 2 columns remain, against 0 after close.
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.columnCount(), 2);
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("I"));
}

void tst_ResultGridModel::readOnly()
{
    ResultQuery query;
    query.setRows({QStringLiteral("I")}, {{7}});
    ResultGridModel model;
    model.setQuery(&query);
    const QModelIndex cell = model.index(0, 0);
    QVERIFY(model.flags(cell) & Qt::ItemIsSelectable);
    QVERIFY(!(model.flags(cell) & Qt::ItemIsEditable));
    QVERIFY(!model.setData(cell, 8));
    // A refused setData must also leave the source at 7, which the return value alone would not
    // prove.
    QCOMPARE(query.value(0, 0).toLongLong(), 7);
}

// Runs the tests without creating an application object, so no event loop delivers the resets:
// they must arrive directly.
QTEST_APPLESS_MAIN(tst_ResultGridModel)
#include "tst_resultgridmodel.moc"
