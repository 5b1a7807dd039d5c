// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/DateAxisTicks.h"

#include <QTest>

#include <algorithm>

namespace {

// Text that doesn't match the pattern gives an invalid QDate, not an error, so a typing mistake in
// a test row shows up only through the comparison.
QDate d(const char *text)
{
    return QDate::fromString(QLatin1String(text), QStringLiteral("dd.MM.yyyy"));
}

QStringList texts(const QList<QDate> &days)
{
    QStringList out;
    for (const QDate &day : days)
        out << day.toString(QStringLiteral("dd.MM.yyyy"));
    return out;
}

// What every answer must be, whatever the period: empty when all is well, otherwise why not.
QString broken(const QDate &first, const QDate &last, int fit, const QList<QDate> &labels)
{
    // This check comes first because first() and last() below need a list that isn't empty.
    if (labels.isEmpty())
        return QStringLiteral("no label");
    if (labels.first() != first)
        return QStringLiteral("the first day has no label");
    if (labels.last() > last)
        return QStringLiteral("a label after the last day");
    // One label is allowed even when fit is 0, since the first day is labelled whatever the width.
    if (labels.size() > std::max(fit, 1))
        return QStringLiteral("more labels than fit");
    const qint64 span = first.daysTo(last);
    // A period shorter than four days can't have four labels, so every day is asked for instead:
    // two days have a span of 1, and min(4, 1 + 1) = 2.
    if (fit >= 7 && labels.size() < std::min<qint64>(4, span + 1))
        return QStringLiteral("fewer than four labels where seven fit");
    // A single label is right only for a one-day period or where fewer than two fit. Returning
    // here also guarantees that labels.at(1) exists further down.
    if (labels.size() == 1)
        return span == 0 || fit < 2 ? QString() : QStringLiteral("one label where two fit");

    for (qsizetype i = 1; i < labels.size(); ++i) {
        const qint64 gap = labels.at(i - 1).daysTo(labels.at(i));
        if (gap <= 0)
            return QStringLiteral("labels out of order");
        // Labels that just fit have fit - 1 gaps over the span. The tenth of slack is for months
        // of unequal length: in the 366-day row the gap from 1 January to 1 March is 60 days, and
        // 60 * 6 = 360 is less than the span of 365 but more than 0.9 * 365 = 328.5.
        if (double(gap) * (fit - 1) < 0.9 * double(span))
            return QStringLiteral("labels closer than fit allows");
    }

    // Evenly spaced: the same number of days, or the same number of months from the first
    // day; and one more such step would pass the last day.
    const qint64 days = first.daysTo(labels.at(1));
    // Starts with the end condition, that one more step would pass the last day, so labels that
    // stop too early fail even if their gaps are equal.
    bool evenDays = labels.last().addDays(days) > last;
    for (qsizetype i = 1; i < labels.size(); ++i)
        evenDays = evenDays && labels.at(i - 1).daysTo(labels.at(i)) == days;
    // Counts calendar months and ignores the day, so 31.01 to 28.02 is one month although it is
    // only 28 days.
    const int months = (labels.at(1).year() - first.year()) * 12 + labels.at(1).month() - first.month();
    bool evenMonths = months >= 1 && first.addMonths(months * int(labels.size())) > last;
    // Each label is counted from the first day, not from the one before: 31.01 plus two months is
    // 31.03, while 28.02 plus one month would drift to 28.03.
    for (qsizetype i = 1; i < labels.size(); ++i)
        evenMonths = evenMonths && labels.at(i) == first.addMonths(months * int(i));
    if (!evenDays && !evenMonths)
        return QStringLiteral("not evenly spaced over the whole period");
    return QString();
}

} // namespace

// Tests the choice of labelled days in two ways: labelDays() compares exact answers for chosen
// periods, and everyPeriodKeepsTheRules() goes through a great many periods for which no answers
// are written down. Both rely on broken(), which knows only the rules an answer must obey, so a
// change in the choice of steps may need new rows in the table but must still satisfy broken().
class tst_DateAxisTicks : public QObject
{
    Q_OBJECT
private slots:
    void labelDays_data();
    void labelDays();
    void everyPeriodKeepsTheRules();
};

void tst_DateAxisTicks::labelDays_data()
{
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    QTest::addColumn<int>("fit");
    QTest::addColumn<QStringList>("labels");

    // Seven fit on the window's chart.
    QTest::newRow("2 days") << d("01.11.2026") << d("02.11.2026") << 7
                            << QStringList{"01.11.2026", "02.11.2026"};
    QTest::newRow("7 days") << d("01.11.2026") << d("07.11.2026") << 7
                            << QStringList{"01.11.2026", "02.11.2026", "03.11.2026", "04.11.2026",
                                           "05.11.2026", "06.11.2026", "07.11.2026"};
    QTest::newRow("7 days, four fit") << d("01.11.2026") << d("07.11.2026") << 4
                                      << QStringList{"01.11.2026", "03.11.2026", "05.11.2026", "07.11.2026"};
    QTest::newRow("30 days") << d("01.11.2026") << d("30.11.2026") << 7
                             << QStringList{"01.11.2026", "06.11.2026", "11.11.2026", "16.11.2026",
                                            "21.11.2026", "26.11.2026"};
    QTest::newRow("31 days") << d("01.12.2026") << d("31.12.2026") << 7
                             << QStringList{"01.12.2026", "06.12.2026", "11.12.2026", "16.12.2026",
                                            "21.12.2026", "26.12.2026", "31.12.2026"};
    // The step is 14 days: six gaps make 84 days, within a tenth of the span of 89, and the
    // seventh label falls on 26.03.
    QTest::newRow("90 days") << d("01.01.2026") << d("31.03.2026") << 7
                             << QStringList{"01.01.2026", "15.01.2026", "29.01.2026", "12.02.2026",
                                            "26.02.2026", "12.03.2026", "26.03.2026"};
    QTest::newRow("366 days") << d("01.01.2024") << d("31.12.2024") << 7
                              << QStringList{"01.01.2024", "01.03.2024", "01.05.2024", "01.07.2024",
                                             "01.09.2024", "01.11.2024"};
    // Yearly labels would be nine, more than the seven that fit, so the step is two years; the
    // next row has room for 14 and gets all nine.
    QTest::newRow("3000 days") << d("01.01.2020") << d("18.03.2028") << 7
                               << QStringList{"01.01.2020", "01.01.2022", "01.01.2024", "01.01.2026",
                                              "01.01.2028"};
    QTest::newRow("3000 days, wide") << d("01.01.2020") << d("18.03.2028") << 14
                                     << QStringList{"01.01.2020", "01.01.2021", "01.01.2022", "01.01.2023",
                                                    "01.01.2024", "01.01.2025", "01.01.2026", "01.01.2027",
                                                    "01.01.2028"};

    // Months keep the first day's day, or the month's last day.
    QTest::newRow("from a month's end") << d("31.01.2026") << d("30.09.2026") << 9
                                        << QStringList{"31.01.2026", "28.02.2026", "31.03.2026", "30.04.2026",
                                                       "31.05.2026", "30.06.2026", "31.07.2026", "31.08.2026",
                                                       "30.09.2026"};
    // Steps of 24 months from 29 February fall on the 28th in common years and return to the 29th
    // in leap years.
    QTest::newRow("from a leap day") << d("29.02.2024") << d("28.02.2034") << 7
                                     << QStringList{"29.02.2024", "28.02.2026", "29.02.2028", "28.02.2030",
                                                    "29.02.2032", "28.02.2034"};

    // A narrow axis.
    QTest::newRow("90 days, four fit") << d("01.01.2026") << d("31.03.2026") << 4
                                       << QStringList{"01.01.2026", "01.02.2026", "01.03.2026"};
    QTest::newRow("30 days, two fit") << d("01.11.2026") << d("30.11.2026") << 2
                                      << QStringList{"01.11.2026", "30.11.2026"};
    // The step is five years, and the next label, 01.01.2030, would pass the last day, so two
    // labels are used although three fit.
    QTest::newRow("3000 days, three fit") << d("01.01.2020") << d("18.03.2028") << 3
                                          << QStringList{"01.01.2020", "01.01.2025"};
    QTest::newRow("no room") << d("01.11.2026") << d("30.11.2026") << 1 << QStringList{"01.11.2026"};
    QTest::newRow("no width at all") << d("01.11.2026") << d("30.11.2026") << 0 << QStringList{"01.11.2026"};

    QTest::newRow("one day") << d("05.11.2026") << d("05.11.2026") << 7 << QStringList{"05.11.2026"};
    // A reversed period or an invalid day gives an empty list.
    QTest::newRow("last before first") << d("05.11.2026") << d("04.11.2026") << 7 << QStringList{};
    QTest::newRow("invalid day") << QDate() << d("04.11.2026") << 7 << QStringList{};
}

void tst_DateAxisTicks::labelDays()
{
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    QFETCH(int, fit);

    const QList<QDate> labels = DateAxisTicks::labelDays(first, last, fit);
    // Compared as text so that a failure shows readable dates; QTEST takes the expected value from
    // the "labels" column.
    QTEST(texts(labels), "labels");
    // broken() is skipped for a reversed or invalid period, where the right answer is an empty
    // list and it would report "no label".
    if (first.isValid() && first <= last)
        QCOMPARE(broken(first, last, fit, labels), QString());
}

// Periods of every length up to eleven years, from days that stress the calendar.
void tst_DateAxisTicks::everyPeriodKeepsTheRules()
{
    const QList<QDate> starts = {d("01.01.2026"), d("29.02.2024"), d("31.01.2025"), d("30.12.2023"),
                                 d("16.06.2026")};
    // Includes 1, where only the first day is labelled, and 6 and 7, either side of the point from
    // which broken() asks for four labels.
    const QList<int> fits = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 15, 20, 40};
    for (const QDate &first : starts) {
        // A span of 0 is a one-day period. With 5 starts, 4001 spans and 14 fits this makes
        // 280,070 calls, so anything slow added to labelDays() or broken() is felt here.
        for (qint64 span = 0; span <= 4000; ++span) {
            const QDate last = first.addDays(span);
            for (int fit : fits) {
                const QString why = broken(first, last, fit, DateAxisTicks::labelDays(first, last, fit));
                if (!why.isEmpty()) {
                    // There is no data row to name the failing case, so the message carries the
                    // period and the fit. QFAIL leaves the slot at the first broken rule. The two
                    // dates go into one arg() call, which fills %1 and %2 together and leaves %3
                    // and %4 for the next calls.
                    QFAIL(qPrintable(QStringLiteral("%1 - %2, %3 fit: %4")
                                         .arg(first.toString(QStringLiteral("dd.MM.yyyy")),
                                              last.toString(QStringLiteral("dd.MM.yyyy")))
                                         .arg(fit)
                                         .arg(why)));
                }
            }
        }
    }
}

QTEST_APPLESS_MAIN(tst_DateAxisTicks)
#include "tst_dateaxisticks.moc"
