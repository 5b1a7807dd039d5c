// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/CallDatabase.h"
#include "data/DatabaseThread.h"
#include "data/ResultQuery.h"
#include "report/DayNumber.h"
#include "report/ReportSession.h"

#include "../common/DriverRoutes.h"
#include "../common/FixtureDb.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <memory>
#include <thread>

Q_DECLARE_METATYPE(DatabaseThread::Waiting)

namespace {

using Waiting = DatabaseThread::Waiting;
using End = DatabaseThread::End;

// What the SQLite route's connection has stepped through, from its progress handler.
std::atomic<int> g_sqliteSteps{0};
int countSteps(void *)
{
    ++g_sqliteSteps;
    return 0; // goes on: only sqlite3_interrupt stops it
}

// A statement that takes tens of seconds on the SQLite files (a count to a hundred
// million); on the shaped routes any statement, slowed by the driver's script.
QString slowStatement(Route r)
{
    if (isOracleRoute(r))
        return QStringLiteral("SELECT 1 AS n");
    return QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 100000000) "
                          "SELECT count(*) AS n FROM c");
}
constexpr int kShapedSlowMs = 60000;
// Far less than the slow statement takes, and far more than any stop should.
constexpr qint64 kHangMs = 10000;

int traceCount(const QString &what)
{
    QFile f(unixOdbc().tracePath());
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    return int(f.readAll().count(what.toUtf8()));
}

const char *waitingName(Waiting w)
{
    return w == Waiting::Blocking ? "blocking" : "handling events";
}

} // namespace

class tst_DatabaseThread : public QObject
{
    Q_OBJECT

    std::unique_ptr<FixtureDb> m_fx;
    int m_executesBefore = 0;

    // The program's connection on the route, opened on the database thread as the program
    // opens its own: under the name of the thread that runs the work now.
    bool connectOnThread(Route r, QString *why)
    {
        const QString file = m_fx->path();
        auto result = std::make_shared<std::pair<bool, QString>>(false, QString());
        const End end = DatabaseThread::call([r, file, result] {
            result->first = openRoute(r, file, DatabaseThread::connectionName(), &result->second);
            if (result->first && r == Route::Sqlite) {
                const QVariant h = QSqlDatabase::database(DatabaseThread::connectionName(), false).driver()->handle();
                sqlite3_progress_handler(*static_cast<sqlite3 *const *>(h.constData()), 10000, countSteps, nullptr);
            }
        });
        *why = result->second;
        return end == End::Done && result->first;
    }

    // Begins the route's slow statement: the next statement the program runs takes long.
    void makeSlow(Route r)
    {
        g_sqliteSteps = 0;
        if (isOracleRoute(r))
            OracleShapedDriver::slowNext(1, kShapedSlowMs);
        if (r == Route::UnixOdbc)
            m_executesBefore = traceCount(QStringLiteral("SQLExecute.c"));
    }

    // Whether the slow statement runs in the database now.
    bool slowRuns(Route r) const
    {
        switch (r) {
        case Route::Sqlite:
            return g_sqliteSteps > 0;
        case Route::OracleShaped:
        case Route::OdbcShaped:
            return OracleShapedDriver::slowRunning() > 0;
        case Route::UnixOdbc:
            // The driver manager traces the call before the driver has it: a moment more.
            if (traceCount(QStringLiteral("SQLExecute.c")) <= m_executesBefore)
                return false;
            QThread::msleep(300);
            return true;
        }
        return false;
    }

    // A quick statement on the program's connection: the holdings' count.
    static bool quickStatementRuns(QString *why)
    {
        ResultQuery q;
        q.setSql(QStringLiteral("SELECT count(*) AS n FROM vedun_holding"));
        DbError e;
        if (!q.open(&e)) {
            *why = e.text();
            return false;
        }
        if (q.value(0, 0).toInt() != 2) {
            *why = QStringLiteral("count %1").arg(q.value(0, 0).toString());
            return false;
        }
        return true;
    }

    void startOn(Route r, Waiting waiting)
    {
        m_fx = std::make_unique<FixtureDb>();
        m_fx->addStandardLists();
        m_fx->addCall(QStringLiteral("2001-12-03 10:00:00"), 600, 120);
        m_fx->addCall(QStringLiteral("2001-12-04 10:30:00"), 60, 0);
        m_fx->addCall(QStringLiteral("2001-12-05 11:00:00"), 300, 300, 1, 20);
        DatabaseThread::start(waiting);
        QString why;
        if (!connectOnThread(r, &why))
            QSKIP(qPrintable(why));
    }

    // Stops the running work from the test's thread once the slow statement runs: from
    // another thread while this one blocks in call(), or from a timer of this thread's
    // event loop, which call() keeps running. The time stop() itself took comes back.
    std::function<qint64()> stopOnceRunning(Route r, Waiting waiting)
    {
        auto took = std::make_shared<std::atomic<qint64>>(-1);
        const auto stopWhenRunning = [took] {
            QElapsedTimer t;
            t.start();
            DatabaseThread::stop();
            *took = t.elapsed();
        };
        if (waiting == Waiting::Blocking) {
            auto stopper = std::make_shared<std::thread>([this, r, stopWhenRunning] {
                QElapsedTimer waited;
                waited.start();
                while (!slowRuns(r) && waited.elapsed() < kHangMs)
                    QThread::msleep(10);
                stopWhenRunning();
            });
            return [stopper, took] {
                stopper->join();
                return took->load();
            };
        }
        auto timer = std::make_shared<QTimer>();
        timer->setInterval(10);
        QObject::connect(timer.get(), &QTimer::timeout, timer.get(), [this, r, stopWhenRunning, t = timer.get()] {
            if (!slowRuns(r))
                return;
            t->stop();
            stopWhenRunning();
        });
        timer->start();
        return [timer, took] { return took->load(); };
    }

private slots:
    void initTestCase() { OracleShapedDriver::registerDrivers(); }

    void cleanup()
    {
        // A server that answers at last: statements of abandoned sessions end.
        OracleShapedDriver::slowNext(0, 0);
        OracleShapedDriver::answerSlowStatements();
        DatabaseThread::setTimeLimit(0);
        DatabaseThread::call([] {
            if (QSqlDatabase::contains(DatabaseThread::connectionName()))
                closeRoute(DatabaseThread::connectionName());
        });
        const bool finished = DatabaseThread::finish();
        m_fx.reset();
        QVERIFY(finished);
    }

    // A stop from another thread, or from the waiting thread's own events, ends the slow
    // statement at once and leaves the connection usable: the same session where the
    // statement can be cancelled (sqlite3_interrupt, SQLCancel), a new one on a driver
    // whose statements cannot be, and the abandoned session's connection is closed only
    // once its statement has ended.
    void stopEndsRunningStatement_data()
    {
        QTest::addColumn<Route>("route");
        QTest::addColumn<Waiting>("waiting");
        for (Waiting w : {Waiting::Blocking, Waiting::HandlingEvents}) {
            addRouteRows(waitingName(w), [w](QTestData &d) { d << w; });
        }
    }
    void stopEndsRunningStatement()
    {
        QFETCH(Route, route);
        QFETCH(Waiting, waiting);
        startOn(route, waiting);
        const int session = DatabaseThread::session();
        const int openBefore = OracleShapedDriver::openConnections();

        ResultQuery q;
        q.setSql(slowStatement(route));
        makeSlow(route);
        const auto stopTook = stopOnceRunning(route, waiting);
        QElapsedTimer t;
        t.start();
        DbError e;
        QVERIFY(!q.open(&e));
        const qint64 took = t.elapsed();
        const qint64 stopping = stopTook();
        QCOMPARE(e.stop, DbError::Stop::Stopped);
        QCOMPARE(e.message, DatabaseThread::stoppedText(End::Stopped));
        QVERIFY(!q.isOpen());
        QCOMPARE(q.rowCount(), 0);
        QVERIFY2(stopping >= 0 && stopping < kHangMs, qPrintable(QString::number(stopping)));
        QVERIFY2(took < 2 * kHangMs, qPrintable(QString::number(took)));
        QVERIFY(!DatabaseThread::isBusy());

        QString why;
        if (route == Route::OracleShaped) {
            QCOMPARE(DatabaseThread::session(), session + 1);
            // The new thread has no connection until it logs in again.
            QVERIFY(!quickStatementRuns(&why));
            QVERIFY2(connectOnThread(route, &why), qPrintable(why));
            // The abandoned statement still runs: its connection is open beside the new one.
            QCOMPARE(OracleShapedDriver::openConnections(), openBefore + 1);
            OracleShapedDriver::answerSlowStatements();
            QTRY_COMPARE_WITH_TIMEOUT(OracleShapedDriver::openConnections(), openBefore, int(kHangMs));
        } else {
            QCOMPARE(DatabaseThread::session(), session);
        }
        QVERIFY2(quickStatementRuns(&why), qPrintable(why));
    }

    // A statement that does not end within a second of its stop, as on a server that
    // hears no cancel, is abandoned with its session. When it ends at last, it leaves the
    // new session's statement as it was: that one is cancelled as any other.
    void abandonedStatementLeavesNextOne()
    {
        const Route route = Route::OdbcShaped;
        startOn(route, Waiting::Blocking);
        const int session = DatabaseThread::session();
        const int openBefore = OracleShapedDriver::openConnections();
        ResultQuery q;
        q.setSql(slowStatement(route));
        OracleShapedDriver::slowNext(1, 3000, OracleShapedDriver::Cancels::Unheard);
        const auto firstStop = stopOnceRunning(route, Waiting::Blocking);
        DbError e;
        QVERIFY(!q.open(&e));
        QVERIFY(firstStop() >= 0);
        QCOMPARE(e.stop, DbError::Stop::Stopped);
        QCOMPARE(DatabaseThread::session(), session + 1);

        QString why;
        QVERIFY2(connectOnThread(route, &why), qPrintable(why));
        OracleShapedDriver::slowNext(1, kShapedSlowMs);
        // Stopped once the abandoned statement has ended and its thread has closed its
        // connection, while the new one runs.
        std::thread stopper([this, route, openBefore] {
            QElapsedTimer t;
            t.start();
            while ((OracleShapedDriver::openConnections() != openBefore || !slowRuns(route)) && t.elapsed() < 3 * kHangMs)
                QThread::msleep(10);
            DatabaseThread::stop();
        });
        QVERIFY(!q.open(&e));
        stopper.join();
        QCOMPARE(e.stop, DbError::Stop::Stopped);
        QCOMPARE(OracleShapedDriver::openConnections(), openBefore);
        QCOMPARE(DatabaseThread::session(), session + 1); // cancelled, not abandoned
        QVERIFY2(quickStatementRuns(&why), qPrintable(why));
    }

    // The time limit stops a statement as the operator would, and says so with the limit.
    void timeLimitStopsStatement_data() { addRouteRows(); }
    void timeLimitStopsStatement()
    {
        QFETCH(Route, route);
        startOn(route, Waiting::Blocking);
        DatabaseThread::setTimeLimit(1);
        ResultQuery q;
        q.setSql(slowStatement(route));
        makeSlow(route);
        QElapsedTimer t;
        t.start();
        DbError e;
        QVERIFY(!q.open(&e));
        QVERIFY2(t.elapsed() < kHangMs, qPrintable(QString::number(t.elapsed())));
        QCOMPARE(e.stop, DbError::Stop::TimeLimit);
        QCOMPARE(e.message, DatabaseThread::stoppedText(End::TimedOut));
        QVERIFY2(e.message.contains(QStringLiteral("предела в 1")), qPrintable(e.message));
        QVERIFY(!q.isOpen());

        // The limit is per work: quick statements after it run.
        QString why;
        if (DatabaseThread::session() != 0)
            QVERIFY2(connectOnThread(route, &why), qPrintable(why));
        QVERIFY2(quickStatementRuns(&why), qPrintable(why));
    }

    // finish() while a statement that cannot be stopped runs gives up within about a
    // second and says so; where it can be stopped, it is, and the thread ends.
    void finishWhileStatementRuns_data() { addRouteRows(); }
    void finishWhileStatementRuns()
    {
        QFETCH(Route, route);
        startOn(route, Waiting::HandlingEvents);
        ResultQuery q;
        q.setSql(slowStatement(route));
        makeSlow(route);
        bool finished = true;
        qint64 finishTook = -1;
        QTimer timer;
        timer.setInterval(10);
        connect(&timer, &QTimer::timeout, this, [&] {
            if (!slowRuns(route))
                return;
            timer.stop();
            QElapsedTimer t;
            t.start();
            finished = DatabaseThread::finish();
            finishTook = t.elapsed();
        });
        timer.start();
        DbError e;
        QVERIFY(!q.open(&e));
        QCOMPARE(e.stop, DbError::Stop::Stopped);
        QVERIFY2(finishTook >= 0 && finishTook < kHangMs, qPrintable(QString::number(finishTook)));
        QCOMPARE(finished, route != Route::OracleShaped);
        QVERIFY(!DatabaseThread::isStarted());
        // The process would end here; the test lets the server answer and starts again.
        OracleShapedDriver::answerSlowStatements();
        if (route == Route::OracleShaped)
            QTRY_VERIFY_WITH_TIMEOUT(DatabaseThread::finish(), int(kHangMs));
        DatabaseThread::start(Waiting::Blocking);
        QString why;
        QVERIFY2(connectOnThread(route, &why), qPrintable(why));
        QVERIFY2(quickStatementRuns(&why), qPrintable(why));
    }

    // A report through the thread gives the same rows as inline; a stopped one leaves its
    // result closed and the one before it as it was.
    void reportThroughThread_data() { addRouteRows(); }
    void reportThroughThread()
    {
        QFETCH(Route, route);
        m_fx = std::make_unique<FixtureDb>();
        m_fx->addStandardLists();
        m_fx->addCall(QStringLiteral("2001-12-03 10:00:00"), 600, 120);
        m_fx->addCall(QStringLiteral("2001-12-04 10:30:00"), 60, 0);
        m_fx->addCall(QStringLiteral("2001-12-05 11:00:00"), 300, 300, 1, 20);
        m_fx->addCall(QStringLiteral("2001-12-04 10:00:00"), 120, 120, 2);
        ReportChoices c;
        c.kind = ReportChoices::DayByDay;
        c.firstDay = DayNumber::fromDate(QDate(2001, 12, 3));
        c.lastDay = DayNumber::fromDate(QDate(2001, 12, 9));
        c.companyKey = qlonglong(1);

        CallDatabase database; // an embedded one, not loaded: only its error notes are asked for
        const auto rowsOf = [](const ResultQuery &r) {
            QList<QVariantList> rows;
            for (int i = 0; i < r.rowCount(); ++i) {
                QVariantList row;
                for (int j = 0; j < r.columnCount(); ++j)
                    row << r.value(i, j);
                rows << row;
            }
            return rows;
        };

        QString why;
        QVERIFY(!DatabaseThread::isStarted());
        if (!connectOnThread(route, &why)) // inline: the test's own thread
            QSKIP(qPrintable(why));
        ResultQuery inlineResult;
        ReportSession inlineSession(&database, &inlineResult);
        const ReportRun::Outcome inlineOut = inlineSession.run(c);
        QVERIFY2(inlineOut.ran, qPrintable(inlineOut.error.text()));
        QCOMPARE(inlineResult.rowCount(), 7); // every day of the week
        closeRoute(DatabaseThread::connectionName());

        DatabaseThread::start(Waiting::HandlingEvents);
        QVERIFY2(connectOnThread(route, &why), qPrintable(why));
        ResultQuery result;
        ReportSession session(&database, &result);
        const ReportRun::Outcome out = session.run(c);
        QVERIFY2(out.ran, qPrintable(out.error.text()));
        QCOMPARE(result.columnNames(), inlineResult.columnNames());
        QCOMPARE(rowsOf(result), rowsOf(inlineResult));
        QCOMPARE(out.rowCount, inlineOut.rowCount);

        // Stopped, the report's result is closed and holds no rows; the finished report is
        // the one before.
        const QString reportText = session.statement().text();
        result.setSql(slowStatement(route));
        makeSlow(route);
        const auto stopTook = stopOnceRunning(route, Waiting::HandlingEvents);
        DbError e;
        QVERIFY(!result.open(&e));
        QVERIFY(stopTook() >= 0);
        QCOMPARE(e.stop, DbError::Stop::Stopped);
        QVERIFY(!result.isOpen());
        QCOMPARE(result.rowCount(), 0);
        QVERIFY(session.finished());
        QCOMPARE(session.finished()->statement.text(), reportText);
    }
};

QTEST_MAIN(tst_DatabaseThread)
#include "tst_databasethread.moc"
