// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/ResultQuery.h"

#include <QDateTime>
#include <QTest>

#include <limits>

// Checks the two conversions that ResultQuery applies to QVariants, with no database behind them:
// normalise() and bindable(). QtTest runs each _data slot first, then the slot of the same name
// once for each row, which fetches the row's columns by name. Both tests compare type ids as well
// as values, because QVariant equality lets numbers of different types match.
class tst_ResultQuery : public QObject
{
    Q_OBJECT
private slots:
    // Every driver's values come out as the same kinds.
    void normalise_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("normalised");
        const QDate day(2001, 12, 3);
        QTest::newRow("ISO day") << QVariant(QStringLiteral("2001-12-03")) << QVariant(day);
        QTest::newRow("ISO moment") << QVariant(QStringLiteral("2001-12-03 09:05:07"))
                                    << QVariant(QDateTime(day, QTime(9, 5, 7)));
        // A time of exactly midnight is dropped, so this text and the QDateTime in the next row
        // both come out as a QDate.
        QTest::newRow("ISO midnight") << QVariant(QStringLiteral("2001-12-03 00:00:00")) << QVariant(day);
        QTest::newRow("date-time at midnight") << QVariant(QDateTime(day, QTime(0, 0))) << QVariant(day);
        // Month 13 gives no valid date, so the text comes back unchanged instead of turning into a
        // null.
        QTest::newRow("no such day") << QVariant(QStringLiteral("2001-13-03")) << QVariant(QStringLiteral("2001-13-03"));
        QTest::newRow("duration text") << QVariant(QStringLiteral("00:04:48")) << QVariant(QStringLiteral("00:04:48"));
        QTest::newRow("Oracle's text of a NULL sum") << QVariant(QStringLiteral("::")) << QVariant();
        QTest::newRow("one colon") << QVariant(QStringLiteral(":")) << QVariant(QStringLiteral(":"));
        QTest::newRow("int") << QVariant(int(7)) << QVariant(qlonglong(7));
        QTest::newRow("double") << QVariant(2.5) << QVariant(2.5);
        // A null loses its type: the expected QVariant() has none, which the typeId() comparison
        // checks.
        QTest::newRow("typed null") << QVariant(QMetaType::fromType<double>()) << QVariant();
    }
    void normalise()
    {
        QFETCH(QVariant, value);
        QFETCH(QVariant, normalised);
        const QVariant n = ResultQuery::normalise(value);
        // Nullness and type come first, since int 7 would equal qlonglong 7 in the last comparison
        // and hide a missed widening.
        QCOMPARE(n.isNull(), normalised.isNull());
        QCOMPARE(n.typeId(), normalised.typeId());
        QCOMPARE(n, normalised);
    }

    // What goes to a server: no 64-bit integers, typed nulls.
    void bindable_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("bound");
        QTest::addColumn<bool>("null");
        const qlonglong big = 74951234567LL;
        QTest::newRow("fits 32 bits") << QVariant(qlonglong(100)) << QVariant(int(100)) << false;
        // Both ends of the int range, 2147483647 and -2147483648, still go as int; the larger
        // magnitudes below become decimal text.
        QTest::newRow("32-bit maximum") << QVariant(qlonglong(std::numeric_limits<int>::max()))
                                        << QVariant(std::numeric_limits<int>::max()) << false;
        QTest::newRow("32-bit minimum") << QVariant(qlonglong(std::numeric_limits<int>::min()))
                                        << QVariant(std::numeric_limits<int>::min()) << false;
        QTest::newRow("past 32 bits") << QVariant(big) << QVariant(QStringLiteral("74951234567")) << false;
        QTest::newRow("negative past 32 bits") << QVariant(-big) << QVariant(QStringLiteral("-74951234567")) << false;
        QTest::newRow("64-bit maximum") << QVariant(std::numeric_limits<qlonglong>::max())
                                        << QVariant(QStringLiteral("9223372036854775807")) << false;
        // 3000000000 fits 32 unsigned bits but exceeds 2147483647, so it goes as text too.
        QTest::newRow("unsigned past 32 bits") << QVariant(qulonglong(3000000000ULL))
                                               << QVariant(QStringLiteral("3000000000")) << false;
        QTest::newRow("text") << QVariant(QStringLiteral("0800")) << QVariant(QStringLiteral("0800")) << false;
        // A null without a type is given int, while the null text below keeps its own type.
        QTest::newRow("untyped null") << QVariant() << QVariant(QMetaType::fromType<int>()) << true;
        QTest::newRow("null text") << QVariant(QMetaType::fromType<QString>()) << QVariant(QMetaType::fromType<QString>())
                                   << true;
    }
    void bindable()
    {
        QFETCH(QVariant, value);
        QFETCH(QVariant, bound);
        QFETCH(bool, null);
        const QVariant b = ResultQuery::bindable(value);
        QCOMPARE(b.typeId(), bound.typeId());
        QCOMPARE(b.isNull(), null);
        if (!null)
            QCOMPARE(b, bound);
    }
};

QTEST_GUILESS_MAIN(tst_ResultQuery)
#include "tst_resultquery.moc"
