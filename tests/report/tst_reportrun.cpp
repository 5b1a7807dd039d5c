// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/Clock.h"
#include "report/DayNumber.h"
#include "report/ReportRun.h"
#include "data/ResultQuery.h"

#include <QTest>

// Pins down how a report's choices are completed and what a failed run hands back, with no
// database and no window. The clock is set to 20.12.2026 10:15:30 before each test and given a
// null time after it, so "today" is the same on whatever day the tests run.
class tst_ReportRun : public QObject
{
    Q_OBJECT
private slots:
    void init() { Clock::set(QDateTime(QDate(2026, 12, 20), QTime(10, 15, 30))); }
    void cleanup() { Clock::set(QDateTime()); }

    void completeChoices_data()
    {
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("endOfDay");
        QTest::addColumn<QString>("dayCount");
        // Both ends count: 1 to 19 December is 19 days. A last day before today turns endOfDay on
        // although it was not asked for.
        QTest::newRow("ended yesterday") << QDate(2026, 12, 1) << QDate(2026, 12, 19) << false << true << "19";
        QTest::newRow("ends today") << QDate(2026, 12, 14) << QDate(2026, 12, 20) << false << false << "7";
        // An endOfDay already asked for survives completion, even when the period ends today.
        QTest::newRow("ends today, asked") << QDate(2026, 12, 20) << QDate(2026, 12, 20) << true << true << "1";
        QTest::newRow("ends tomorrow") << QDate(2026, 12, 21) << QDate(2026, 12, 21) << false << false << "1";
    }
    void completeChoices()
    {
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        QFETCH(bool, asked);
        QFETCH(bool, endOfDay);
        QFETCH(QString, dayCount);
        ReportChoices c;
        c.firstDay = DayNumber::fromDate(first);
        c.lastDay = DayNumber::fromDate(last);
        c.endOfDay = asked;
        ReportRun::complete(&c);
        QCOMPARE(c.endOfDay, endOfDay);
        QCOMPARE(c.dayCount, dayCount);
        QCOMPARE(c.timeOfDay, QTime(10, 15, 30));
    }

    // A statement that cannot run leaves the result closed and says why.
    void failureLeavesNoRows()
    {
        ResultQuery q;
        // Rows go in first, so the closed, empty result checked below must be the work of
        // execute().
        q.setRows({QStringLiteral("HON"), QStringLiteral("I")}, {{1, 2}});
        q.setConnectionName(QStringLiteral("no such connection"));
        const ReportRun::Outcome out = ReportRun::execute(&q, QStringLiteral("SELECT 1"), {}, false);
        QVERIFY(!out.ran);
        QCOMPARE(out.error.message, QStringLiteral("Нет соединения с базой данных"));
        QVERIFY(!q.isOpen());
        QCOMPARE(q.rowCount(), 0);
        QVERIFY(out.rowCount.isEmpty());
        QVERIFY(!out.totals);
    }
};

QTEST_GUILESS_MAIN(tst_ReportRun)
#include "tst_reportrun.moc"
