// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/DayCounter.h"
#include "report/DayNumber.h"

#include <QTest>

using Flags = std::array<bool, 7>;
// Checks how a period's days are counted and how the caption is built from the count. compute()
// feeds rows of first day, last day and seven weekday flags to DayCounter::compute and compares
// number, text and caption; orderDayList() checks how weekday names are put in order;
// longSpanFromDayZero() compares a span of over a century with a closed formula. Days travel as
// the qint64 numbers of DayNumber, and the flags as a std::array, declared as a metatype so that
// it can be a test data column.
Q_DECLARE_METATYPE(Flags)

namespace {

qint64 day(int y, int m, int d)
{
    return DayNumber::fromDate(QDate(y, m, d));
}

// "1......" style: Monday first, '1' checked.
Flags flags(const char *s)
{
    Flags f{};
    // Reads seven characters without looking for the terminator, so s must hold at least seven.
    // The index is the weekday from 0: "0100001" sets f[1] and f[6], Tuesday and Sunday.
    for (int i = 0; i < 7; ++i)
        f[size_t(i)] = s[i] == '1';
    return f;
}

} // namespace

class tst_DayCounter : public QObject
{
    Q_OBJECT
private slots:
    void compute_data();
    void compute();
    void orderDayList_data();
    void orderDayList();
    void longSpanFromDayZero();
};

void tst_DayCounter::compute_data()
{
    QTest::addColumn<qint64>("first");
    QTest::addColumn<qint64>("last");
    QTest::addColumn<Flags>("excluded");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("caption");

    // 03.12.2001 is a Monday.
    const qint64 mon = day(2001, 12, 3);
    const qint64 sun = day(2001, 12, 9);
    QTest::newRow("one day") << mon << mon << flags("0000000") << "1" << "Среднее за 1 дн.";
    // Seven days less two leave 5. The double blank in the caption is expected: a name other than
    // Monday brings its own leading blank, Monday does not.
    QTest::newRow("week, Sat+Sun") << mon << sun << flags("0000011") << "5"
                                   << "Среднее за 5 дн. Кроме  Сб. Вс.";
    QTest::newRow("week, Monday") << mon << sun << flags("1000000") << "6"
                                  << "Среднее за 6 дн. Кроме Пн.";
    // Fourteen days less two Mondays leave 12; the caption still names Monday once.
    QTest::newRow("two weeks, Monday") << mon << sun + 7 << flags("1000000") << "12"
                                       << "Среднее за 12 дн. Кроме Пн.";
    QTest::newRow("week, Tue+Sun") << mon << sun << flags("0100001") << "5"
                                   << "Среднее за 5 дн. Кроме  Вт. Вс.";
    QTest::newRow("all but Tuesday") << mon << sun << flags("1011111") << "1"
                                     << "Среднее за 1 дн. Кроме Пн. Ср. Чт. Пт. Сб. Вс.";
    // Wed..Fri: the checked Monday and Sunday do not occur.
    QTest::newRow("checked day not in period")
        << mon + 2 << mon + 4 << flags("1000001") << "3" << "Среднее за 3 дн.";
    QTest::newRow("not in period, other counted")
        << mon + 2 << mon + 4 << flags("1000100") << "2" << "Среднее за 2 дн. Кроме  Пт.";
    // The span is last - first + 1, so it is 0 here and -2 in the next row. Such a span holds no
    // days, so checked weekdays neither lower the count nor reach the caption.
    QTest::newRow("last one before first") << mon << mon - 1 << flags("1111111") << "0"
                                           << "Среднее за 0 дн.";
    QTest::newRow("last three before first") << mon << mon - 3 << flags("1111111") << "-2"
                                             << "Среднее за -2 дн.";
    QTest::newRow("every day excluded") << mon + 5 << sun << flags("0000011") << "0"
                                        << "Среднее за 0 дн. Кроме  Сб. Вс.";
    // A last day of 0 is counted like any other number: 0 - mon + 1, a large negative count.
    QTest::newRow("last date cleared") << mon << qint64(0) << flags("0000000")
                                       << QString::number(1 - mon)
                                       << QStringLiteral("Среднее за %1 дн.").arg(1 - mon);
    // Day 0 (30.12.1899) was a Saturday.
    QTest::newRow("first date cleared, Saturday")
        << qint64(0) << qint64(0) << flags("0000010") << "0" << "Среднее за 0 дн. Кроме  Сб.";
}

void tst_DayCounter::compute()
{
    QFETCH(qint64, first);
    QFETCH(qint64, last);
    QFETCH(Flags, excluded);
    QFETCH(QString, text);
    QFETCH(QString, caption);

    const DayCounter::Result r = DayCounter::compute(first, last, excluded);
    QCOMPARE(r.text, text);
    // The number and its text must agree, negative counts included.
    QCOMPARE(QString::number(r.days), text);
    QCOMPARE(r.caption, caption);
}

void tst_DayCounter::orderDayList_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("shown");
    QTest::newRow("empty") << "" << "";
    QTest::newRow("Monday only") << "Пн." << "Пн.";
    QTest::newRow("met out of order") << "Вс.Вт." << " Вт. Вс.";
    QTest::newRow("Monday last met") << "Сб.Пн." << "Пн. Сб.";
    QTest::newRow("whole week") << "Вс.Сб.Пт.Чт.Ср.Вт.Пн." << "Пн. Вт. Ср. Чт. Пт. Сб. Вс.";
}

void tst_DayCounter::orderDayList()
{
    QFETCH(QString, list);
    QFETCH(QString, shown);
    QCOMPARE(DayCounter::OrderDayList(list), shown);
}

// An invalid first date spans every day since 30.12.1899; the count must still be exact.
void tst_DayCounter::longSpanFromDayZero()
{
    const qint64 last = day(2025, 12, 31);
    Flags sundays = flags("0000001");
    const DayCounter::Result r = DayCounter::compute(0, last, sundays);
    // Day 1 is the first Sunday; Sundays are days 1, 8, ... up to last.
    const qint64 sundayCount = (last - 1) / 7 + 1;
    // last is 46022 here: 46023 days less 46021 / 7 + 1 = 6575 Sundays leave 39448.
    QCOMPARE(r.days, last + 1 - sundayCount);
    QCOMPARE(r.caption, QStringLiteral("Среднее за %1 дн. Кроме  Вс.").arg(r.days));
}

QTEST_APPLESS_MAIN(tst_DayCounter)
#include "tst_daycounter.moc"
