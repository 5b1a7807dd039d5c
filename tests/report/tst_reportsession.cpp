// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/ResultQuery.h"
#include "data/CallDatabase.h"
#include "print/PrintReports.h"
#include "report/Clock.h"
#include "report/DayNumber.h"
#include "report/ReportSession.h"
#include "report/StatementBuilder.h"

#include "../common/DriverRoutes.h"
#include "../common/FixtureDb.h"
#include "../common/TestSupport.h"

#include <QTest>

#include <memory>

namespace {

const char *const kConnection = "tst_reportsession"; // the route the reports run on

qint64 day(int d) // a day of December 2001; 03.12.2001 is a Monday
{
    return DayNumber::fromDate(QDate(2001, 12, d));
}

// Hour-of-day durations over Monday 03.12 to Sunday 09.12.2001, Sunday left out, on trunk 10.
ReportChoices weekOnTrunk10()
{
    ReportChoices c;
    c.kind = ReportChoices::HourOfDay;
    c.firstDay = day(3);
    c.lastDay = day(9);
    c.excluded[6] = true;
    c.trunk = QStringLiteral("10");
    c.calling = QStringLiteral("74951234567");
    c.companyKey = qlonglong(1);
    return c;
}

} // namespace

class tst_ReportSession : public QObject
{
    Q_OBJECT

    std::unique_ptr<FixtureDb> m_fx;
    std::unique_ptr<CallDatabase> m_database;
    std::unique_ptr<ResultQuery> m_result;
    RecordingErrors m_errors;

    // The lookups from the call database on the embedded file; the result on the route.
    void start(Route route)
    {
        m_fx = std::make_unique<FixtureDb>();
        m_fx->addStandardLists();
        m_fx->addCall(QStringLiteral("2001-12-03 10:00:00"), 600, 120);                      // trunk 10
        m_fx->addCall(QStringLiteral("2001-12-04 10:30:00"), 60, 0);                         // trunk 10
        m_fx->addCall(QStringLiteral("2001-12-05 11:00:00"), 300, 300, 1, 20);               // trunk 20
        m_fx->addCall(QStringLiteral("2001-12-09 10:00:00"), 900, 900);                      // Sunday
        m_fx->addCall(QStringLiteral("2001-12-04 10:00:00"), 120, 120, 2);                   // company 2
        m_database = std::make_unique<CallDatabase>();
        QString why;
        QVERIFY2(loadEmbedded(*m_database, m_fx->path(), &m_errors, &why), qPrintable(why));
        if (!openRoute(route, m_fx->path(), QLatin1String(kConnection), &why))
            QSKIP(qPrintable(why));
        m_result = std::make_unique<ResultQuery>();
        m_result->setConnectionName(QLatin1String(kConnection));
    }

private slots:
    void init() { Clock::set(QDateTime(QDate(2026, 12, 20), QTime(10, 15, 30))); }
    void cleanup()
    {
        m_result.reset();
        closeRoute(QLatin1String(kConnection));
        m_database.reset();
        dropDefaultConnection();
        m_fx.reset();
        Clock::set(QDateTime());
    }

    // A report that ran is kept whole: its completed choices, the statement it ran, its day
    // count and its printed title. Reports that fail afterwards, one that cannot be bound and
    // one the database refuses, leave it as it was.
    void finishedReportOutlivesFailedOnes_data() { addRouteRows(); }
    void finishedReportOutlivesFailedOnes()
    {
        QFETCH(Route, route);
        start(route);
        if (!m_result)
            return; // start() skipped or failed
        ReportSession session(m_database.get(), m_result.get());
        QVERIFY(!session.finished());

        const ReportRun::Outcome out = session.run(weekOnTrunk10());
        QVERIFY2(out.ran, qPrintable(out.error.text()));
        QCOMPARE(out.rowCount, QStringLiteral("Всего отобрано записей: 1"));
        QVERIFY(session.finished());
        const FinishedReport first = *session.finished();
        // Completed once: a week less its Sunday, ended before today, so to 23:59:59.
        QCOMPARE(first.choices.dayCount, QStringLiteral("6"));
        QCOMPARE(first.dayCaption, QStringLiteral("Среднее за 6 дн. Кроме  Вс.") /* the caption's own two blanks */);
        QVERIFY(first.choices.endOfDay);
        QCOMPARE(first.choices.timeOfDay, QTime(10, 15, 30));
        QCOMPARE(first.statement.text(), StatementBuilder::build(first.choices).text());
        QVERIFY(first.statement.text().contains(QLatin1String("/60/6),2) I")));
        QCOMPARE(m_result->sql(), first.statement.text());
        QCOMPARE(first.title.calling, QStringLiteral("74951234567"));
        QCOMPARE(first.title.trunk, QStringLiteral("10"));
        QCOMPARE(first.title.firstDay, QDate(2001, 12, 3));
        QCOMPARE(first.title.lastDay, QDate(2001, 12, 9));
        QVERIFY(!first.title.callCount);
        // Hour 11 (10:00–10:59): 600 + 60 seconds of incoming over 6 days, 1.83 minutes.
        QCOMPARE(m_result->value(0, QStringLiteral("HON")).toInt(), 11);
        QCOMPARE(m_result->value(0, QStringLiteral("I")).toDouble(), 1.83);

        ReportChoices unbound = weekOnTrunk10();
        unbound.trunk = QStringLiteral("12a");
        unbound.kind = ReportChoices::DayByDay;
        const ReportRun::Outcome refused = session.run(unbound);
        QVERIFY(!refused.ran);
        QCOMPARE(refused.error.message, QStringLiteral("Значение фильтра «По транку» не является числом: «12a»"));
        // The result holds the statement that cannot run, and opening it fails the same way.
        QVERIFY(!m_result->isOpen());
        QCOMPARE(m_result->sql(), session.statement().text());
        DbError again;
        QVERIFY(!m_result->open(&again));
        QCOMPARE(again.message, refused.error.message);
        QCOMPARE(session.choices().trunk, QStringLiteral("12a"));

        closeRoute(QLatin1String(kConnection));
        ReportChoices days = weekOnTrunk10();
        days.kind = ReportChoices::DayByDay;
        const ReportRun::Outcome failed = session.run(days);
        QVERIFY(!failed.ran);
        QVERIFY(failed.error.isValid());

        QVERIFY(session.finished());
        QCOMPARE(session.finished()->choices.kind, ReportChoices::HourOfDay);
        QCOMPARE(session.finished()->choices.trunk, QStringLiteral("10"));
        QCOMPARE(session.finished()->statement.text(), first.statement.text());
        QCOMPARE(session.finished()->title.trunk, QStringLiteral("10"));
        QCOMPARE(session.finished()->dayCaption, first.dayCaption);
    }

    // The printed page is the finished report's kind, titled with what it ran with; a day
    // that is no date prints as the null date.
    void printedTitle_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("calls");
        QTest::addColumn<QString>("unit");
        QTest::newRow("hours, durations") << int(ReportChoices::HourOfDay) << false << "мин.";
        QTest::newRow("days, calls") << int(ReportChoices::DayByDay) << true << "зв.";
    }
    void printedTitle()
    {
        QFETCH(int, kind);
        QFETCH(bool, calls);
        QFETCH(QString, unit);
        start(Route::Sqlite);
        if (!m_result)
            return; // start() skipped or failed
        ReportSession session(m_database.get(), m_result.get());
        ReportChoices c = weekOnTrunk10();
        c.kind = ReportChoices::Kind(kind);
        c.callCount = calls;
        QVERIFY(session.run(c).ran);
        PrintReports reports(m_result.get());
        QVERIFY(reports.loadError.isEmpty());
        Report &report = reports.titled(*session.finished());
        QCOMPARE(&report, &reports.choose(kind));
        const VariableDictionary &v = report.variables();
        QCOMPARE(v.value(QStringLiteral("atDateAt")).toDate(), QDate(2001, 12, 3));
        QCOMPARE(v.value(QStringLiteral("atDateTo")).toDate(), QDate(2001, 12, 9));
        QCOMPARE(v.value(QStringLiteral("atNUMBER")).toString(), QStringLiteral("74951234567"));
        QCOMPARE(v.value(QStringLiteral("atTRUNK")).toString(), QStringLiteral("10"));
        QCOMPARE(v.value(QStringLiteral("atUNIT")).toString(), unit);
        // The other kind's template keeps no title of this report.
        QVERIFY(!reports.choose(1 - kind).variables().contains(QStringLiteral("atDateAt")));

        ReportChoices noDates;
        noDates.firstDay = 0;
        noDates.lastDay = 0;
        PrintReports::setVariables(report, PageTitle::of(noDates));
        QCOMPARE(v.value(QStringLiteral("atDateAt")).toDate(), QDate(1899, 12, 30));
        QCOMPARE(v.value(QStringLiteral("atDateTo")).toDate(), QDate(1899, 12, 30));
    }

    // The saved table: the result's rows, and the finished report's choices with the
    // company's name once a report has run.
    void bookNamesTheFinishedReport()
    {
        start(Route::Sqlite);
        if (!m_result)
            return; // start() skipped or failed
        ReportSession session(m_database.get(), m_result.get());
        QVERIFY(session.book().parameters.isEmpty());
        ReportChoices c = weekOnTrunk10();
        c.companyKey = session.companyKey(QStringLiteral("ао телеком"));
        QCOMPARE(c.companyKey.toLongLong(), 2);
        c.trunk.clear();
        QVERIFY(session.run(c).ran);
        const TableExport::Book book = session.book();
        QCOMPARE(book.tables.size(), 1);
        QCOMPARE(book.tables.constFirst().rows.size(), 1); // company 2's one call, hour 11
        QVERIFY(book.parameters.contains(qMakePair(QStringLiteral("Компания"), QStringLiteral("АО Телеком"))));
        QVERIFY(book.parameters.contains(qMakePair(QStringLiteral("Период"), QStringLiteral("03.12.2001 – 09.12.2001"))));
        QCOMPARE(session.companyName(QVariant()), QString());
    }
};

QTEST_GUILESS_MAIN(tst_ReportSession)
#include "tst_reportsession.moc"
