// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/NamedPeriod.h"

#include <QTest>

namespace {

// Checks that a period's name and a given today resolve to the right first and last date, both
// inclusive. resolve() takes its rows from a table of names and dates chosen around week, month,
// year and leap-day edges, while unknownNames() and noPeriodWithoutToday() expect no result at
// all. Today is passed in as an argument, so the expected dates stay fixed whenever the tests run.
// This helper turns the table's dd.MM.yyyy texts into dates; a text that does not parse gives an
// invalid QDate.
QDate d(const char *text)
{
    return QDate::fromString(QLatin1String(text), QStringLiteral("dd.MM.yyyy"));
}

} // namespace

class tst_NamedPeriod : public QObject
{
    Q_OBJECT
private slots:
    void resolve_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        // The tag joins name and today, because a name such as last-month returns under several
        // dates and the tag must tell those rows apart.
        const auto row = [](const char *name, const char *today, const char *first, const char *last) {
            QTest::addRow("%s on %s", name, today) << QString::fromLatin1(name) << d(today) << d(first) << d(last);
        };
        // A Monday: this week is that one day, last week the seven before it.
        row("today", "21.12.2026", "21.12.2026", "21.12.2026");
        row("yesterday", "21.12.2026", "20.12.2026", "20.12.2026");
        row("this-week", "21.12.2026", "21.12.2026", "21.12.2026");
        row("last-week", "21.12.2026", "14.12.2026", "20.12.2026");
        row("this-month", "21.12.2026", "01.12.2026", "21.12.2026");
        row("last-month", "21.12.2026", "01.11.2026", "30.11.2026");
        // The N days end yesterday and leave today out: 14.12 to 20.12 are seven. On a Monday that
        // is the same span as last-week.
        row("last-7-days", "21.12.2026", "14.12.2026", "20.12.2026");
        // 3660 is the largest N accepted; unknownNames expects 3661 to be refused. Ten years back
        // from 21.12.2026 are 3652 days, and eight more lead to 13.12.2016.
        row("last-3660-days", "21.12.2026", "13.12.2016", "20.12.2026");
        // A Sunday still belongs to the week that began on Monday.
        row("this-week", "20.12.2026", "14.12.2026", "20.12.2026");
        row("last-week", "20.12.2026", "07.12.2026", "13.12.2026");
        row("yesterday", "20.12.2026", "19.12.2026", "19.12.2026");
        // 1 January, a Friday: the weeks and the month before lie in the old year.
        row("yesterday", "01.01.2027", "31.12.2026", "31.12.2026");
        row("this-week", "01.01.2027", "28.12.2026", "01.01.2027");
        row("last-week", "01.01.2027", "21.12.2026", "27.12.2026");
        row("this-month", "01.01.2027", "01.01.2027", "01.01.2027");
        row("last-month", "01.01.2027", "01.12.2026", "31.12.2026");
        row("last-1-days", "01.01.2027", "31.12.2026", "31.12.2026");
        row("last-366-days", "01.01.2027", "31.12.2025", "31.12.2026");
        // The Monday after: last week runs across the new year.
        row("last-week", "04.01.2027", "28.12.2026", "03.01.2027");
        // The leap day of 2028, a Tuesday.
        row("this-month", "29.02.2028", "01.02.2028", "29.02.2028");
        row("last-month", "29.02.2028", "01.01.2028", "31.01.2028");
        row("this-week", "29.02.2028", "28.02.2028", "29.02.2028");
        row("yesterday", "29.02.2028", "28.02.2028", "28.02.2028");
        // February has no 31st, so the month before must be found from its own first and last day,
        // not by keeping today's day number.
        row("last-month", "31.03.2028", "01.02.2028", "29.02.2028");
        row("this-month", "31.03.2028", "01.03.2028", "31.03.2028");
        // A Thursday two days into March: N days back across the month's end.
        row("last-3-days", "02.03.2028", "28.02.2028", "01.03.2028");
        row("last-2-days", "02.03.2028", "29.02.2028", "01.03.2028");
        row("last-week", "02.03.2028", "21.02.2028", "27.02.2028");
        row("last-month", "02.03.2028", "01.02.2028", "29.02.2028");
    }
    void resolve()
    {
        QFETCH(QString, name);
        QFETCH(QDate, today);
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        // A mistyped date in the table would be invalid, and two invalid dates compare equal, so
        // the row itself is checked first.
        QVERIFY(first.isValid() && last.isValid());
        const auto period = NamedPeriod::resolve(name, today);
        // Must hold before period is dereferenced below.
        QVERIFY(period);
        QCOMPARE(period->first, first);
        QCOMPARE(period->second, last);
    }

    void unknownNames_data()
    {
        QTest::addColumn<QString>("name");
        // Near misses of valid names: other case, stray blanks, N of zero, above the limit or too
        // large for 32 bits, leading zeros, signs, and missing or extra words.
        for (const char *name : {"", "Today", "LAST-WEEK", " last-week", "last-week ", "next-week", "week", "month",
                                 "last-0-days", "last-3661-days", "last-9999-days", "last-99999999999-days",
                                 "last-03-days", "last--3-days", "last-+3-days", "last-3-day", "last-3days",
                                 "last-days", "last-N-days", "last-3-days-ago", "last-1.5-days"})
            QTest::addRow("\"%s\"", name) << QString::fromLatin1(name);
        // Digits of another script are no whole number.
        QTest::newRow("Arabic-Indic digit") << QStringLiteral("last-\u0663-days");
        QTest::newRow("fullwidth digit") << QStringLiteral("last-\uff13-days");
    }
    void unknownNames()
    {
        QFETCH(QString, name);
        // The date is valid, so a refusal can come from the name alone.
        QVERIFY(!NamedPeriod::resolve(name, QDate(2026, 12, 21)));
    }

    void noPeriodWithoutToday()
    {
        // Here the names are valid and the date is not, for a fixed name and for a counted one.
        QVERIFY(!NamedPeriod::resolve(QStringLiteral("today"), QDate()));
        QVERIFY(!NamedPeriod::resolve(QStringLiteral("last-3-days"), QDate()));
    }
};

QTEST_APPLESS_MAIN(tst_NamedPeriod)
#include "tst_namedperiod.moc"
