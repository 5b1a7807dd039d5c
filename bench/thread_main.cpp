// SPDX-License-Identifier: GPL-3.0-or-later
// ats-bench-thread: what the database thread costs and what it buys.
//
//   ats-bench-thread window DB inline|thread [RUNS]
//       the longest time the main window's event loop is blocked, from a click on
//       "Сформировать" until the rows of the day-by-day report of 01.01.2014–31.12.2023 are
//       painted in the grid; "thread" starts the database thread as the window's start
//       does (handling events) before the data module is loaded, "inline" leaves it unstarted
//   ats-bench-thread stop DB blocking|events [RUNS]
//       the time from DatabaseThread::stop() to the stopped call's return, and to a following
//       trivial call's return, for a counting statement and for that report; "blocking" waits
//       as a command does and stops from another thread, "events" waits handling events and
//       stops from a timer of the waiting thread, as a window's button would
//   ats-bench-thread report DB [RUNS]
//       that report through ReportSession inline, on the thread waited for blocking and on the
//       thread waited for handling events, in turn
//
// Each process runs one waiting mode: the thread cannot be unstarted while the window or the
// data module lives. Every figure is printed as min / median / max of RUNS runs after one
// warm-up run.

#include "SampleSet.h"

#include "app/window/DateEdit.h"
#include "app/window/TForm1.h"
#include "data/Connector.h"
#include "data/DatabaseThread.h"
#include "data/ErrorDisplay.h"
#include "data/ResultQuery.h"
#include "data/TDMC.h"
#include "report/Clock.h"
#include "report/DayCounter.h"
#include "report/DayNumber.h"
#include "report/ReportSession.h"
#include "report/gui/ResultChart.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

namespace {

int g_runs = 7;

// The ten years before the benchmark databases' today.
const QDate kFrom(2014, 1, 1);
const QDate kTo(2023, 12, 31);
const QDate kToday(2024, 1, 15);
const int kDays = int(kFrom.daysTo(kTo)) + 1;

void say(const char *format, ...) __attribute__((format(printf, 1, 2)));
void say(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    std::vfprintf(stdout, format, args);
    va_end(args);
    std::fflush(stdout);
}

int fail(const QString &message)
{
    std::fprintf(stderr, "ats-bench-thread: %s\n", message.toLocal8Bit().constData());
    return 1;
}

QString spread(const SampleSet &s)
{
    return QStringLiteral("%1 / %2 / %3").arg(s.min(), 0, 'f', 2).arg(s.median(), 0, 'f', 2).arg(s.max(), 0, 'f', 2);
}

class Errors : public ErrorDisplay
{
public:
    QStringList shown;
    void showDbError(const DbError &e) override { shown << e.message; }
    void showMessage(const QString &t) override { shown << t; }
};

// The data module over the file, as the window's start loads it (or, for a command, with the
// result query left closed).
class Module
{
public:
    bool load(const QString &file, CallDatabase::InitialResult initial, QString *why)
    {
        ConnectionSettings s;
        s.database = file;
        dmc = std::make_unique<TDMC>();
        if (!dmc->load(s, &m_connector, nullptr, &errors, why, initial))
            return false;
        if (!errors.shown.isEmpty()) {
            *why = errors.shown.join(QLatin1Char('\n'));
            return false;
        }
        return true;
    }
    ~Module()
    {
        dmc.reset();
        // The connection goes where it was made: on the thread when there is one.
        DatabaseThread::call([] {
            const QString name = DatabaseThread::connectionName();
            QSqlDatabase::database(name, false).close();
            QSqlDatabase::removeDatabase(name);
        });
    }

    Errors errors;
    std::unique_ptr<TDMC> dmc;

private:
    SqlConnector m_connector;
};

ReportChoices tenYears()
{
    ReportChoices ch;
    ch.kind = ReportChoices::DayByDay;
    ch.callCount = false;
    ch.firstDay = DayNumber::fromDate(kFrom);
    ch.lastDay = DayNumber::fromDate(kTo);
    ch.companyKey = qlonglong(1);
    ch.timeOfDay = QTime(10, 0);
    return ch;
}

// A trivial statement on the program's connection, on the thread when there is one.
bool trivialCall()
{
    bool ok = false;
    const DatabaseThread::End end = DatabaseThread::call([&ok] {
        QSqlQuery q(QSqlDatabase::database(DatabaseThread::connectionName(), false));
        ok = q.exec(QStringLiteral("SELECT 1")) && q.next() && q.value(0).toInt() == 1;
    });
    return end == DatabaseThread::End::Done && ok;
}

// --- window ---------------------------------------------------------------------------

// Ticks of a 1 ms timer on the window's thread from the click until the first tick after
// the report's rows are painted; the longest gap between two of them (the click first) is
// the longest time the event loop did not run.
struct Blocked
{
    double longestMs = 0;
    double longestBeginsAtMs = 0; // from the click
    double longestEndsAtMs = 0;
    double shownMs = 0;         // the click to the first tick after the rows were painted
    double clickMs = 0;         // the click to mouseClick's return
    int ticks = 0;
    bool ok = false;
};

// The first paint of the grid after the result query opened: the rows are painted in that
// event, before the timer can tick again.
class PaintWatch : public QObject
{
public:
    bool armed = false;
    qint64 paintedNs = -1;
    QElapsedTimer *clock = nullptr;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (armed && paintedNs < 0 && event->type() == QEvent::Paint)
            paintedNs = clock->nsecsElapsed();
        return false;
    }
};

Blocked clickAndWatch(TForm1 *form, TDMC *dmc)
{
    Blocked b;
    QElapsedTimer clock;
    clock.start();
    std::vector<qint64> ticks;
    ticks.reserve(1 << 20);
    PaintWatch watch;
    watch.clock = &clock;
    form->DBGridEh1->viewport()->installEventFilter(&watch);
    const QMetaObject::Connection opened = QObject::connect(dmc->OCIQuery2, &ResultQuery::opened, &watch, [&] {
        watch.armed = true;
    });
    QEventLoop loop;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1);
    qint64 clickNs = -1, returnedNs = -1;
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (clickNs < 0)
            return;
        ticks.push_back(now);
        if (watch.paintedNs >= 0 && now > watch.paintedNs)
            loop.quit();
    });
    QTimer::singleShot(5, &loop, [&] {
        clickNs = clock.nsecsElapsed();
        QTest::mouseClick(form->Button2, Qt::LeftButton);
        returnedNs = clock.nsecsElapsed();
    });
    QTimer::singleShot(600000, &loop, [&] { loop.quit(); }); // never shown: a failure
    tick.start();
    loop.exec();
    tick.stop();
    QObject::disconnect(opened);
    form->DBGridEh1->viewport()->removeEventFilter(&watch);
    if (watch.paintedNs < 0 || ticks.empty() || ticks.back() <= watch.paintedNs)
        return b;
    qint64 before = clickNs;
    for (const qint64 t : ticks) {
        const double gap = double(t - before) / 1e6;
        if (gap > b.longestMs) {
            b.longestMs = gap;
            b.longestBeginsAtMs = double(before - clickNs) / 1e6;
            b.longestEndsAtMs = double(t - clickNs) / 1e6;
        }
        before = t;
    }
    b.shownMs = double(ticks.back() - clickNs) / 1e6;
    b.clickMs = double(returnedNs - clickNs) / 1e6;
    b.ticks = int(ticks.size());
    b.ok = true;
    return b;
}

int benchWindow(const QString &file, bool thread)
{
    if (thread)
        DatabaseThread::start(DatabaseThread::Waiting::HandlingEvents);
    Module module;
    QString why;
    if (!module.load(file, CallDatabase::InitialResult::Opened, &why))
        return fail(why);
    TForm1 form(module.dmc.get(), &module.errors);
    form.FormCreate();
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return fail(QStringLiteral("the window is not shown"));
    form.DateEditAt->setDate(kFrom);
    form.DateEditTo->setDate(kTo);
    QTest::mouseClick(form.TypeRepItem1, Qt::LeftButton);
    if (!form.TypeRepItem1->isChecked())
        return fail(QStringLiteral("\"По дням\" is not checked by its click"));

    SampleSet longest, shown, click, beginsAt, endsAt;
    int ticks = 0;
    for (int r = 0; r <= g_runs; ++r) {
        QCoreApplication::processEvents();
        const Blocked b = clickAndWatch(&form, module.dmc.get());
        if (!b.ok)
            return fail(QStringLiteral("the report's rows were never painted"));
        if (!module.errors.shown.isEmpty())
            return fail(module.errors.shown.join(QLatin1Char('\n')));
        const int gridRows = form.DBGridEh1->model()->rowCount();
        if (gridRows != kDays)
            return fail(QStringLiteral("the grid holds %1 rows, not %2").arg(gridRows).arg(kDays));
        if (r == 0)
            continue;
        longest.add(b.longestMs);
        shown.add(b.shownMs);
        click.add(b.clickMs);
        beginsAt.add(b.longestBeginsAtMs);
        endsAt.add(b.longestEndsAtMs);
        ticks = b.ticks;
    }
    say("window, day by day 01.01.2014-31.12.2023 (%d rows), database thread %s, %d runs, min / median / max ms:\n",
        kDays, thread ? "started (handling events)" : "not started (inline)", g_runs);
    say("  longest gap of the 1 ms timer from the click to the rows painted: %s\n", qPrintable(spread(longest)));
    say("  it began at / ended at (from the click): %s / %s\n", qPrintable(spread(beginsAt)),
        qPrintable(spread(endsAt)));
    say("  the click to the rows painted: %s; the click's own return: %s; ticks in the last run: %d\n",
        qPrintable(spread(shown)), qPrintable(spread(click)), ticks);
    return 0;
}

// --- stop -----------------------------------------------------------------------------

struct StopTimes
{
    SampleSet toReturn, toIdle;
};

// One stopped call: `run` starts the statement (on the thread) and returns whether it said it
// was stopped; stop() comes `afterMs` after it begins.
bool stopOnce(bool events, int afterMs, const std::function<bool()> &run, StopTimes *times, QString *why)
{
    QElapsedTimer clock;
    clock.start();
    std::atomic<qint64> stoppedNs{-1};
    const auto doStop = [&] {
        stoppedNs = clock.nsecsElapsed();
        DatabaseThread::stop();
    };
    std::thread stopper;
    QTimer timer;
    if (events) {
        timer.setSingleShot(true);
        timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer, &QTimer::timeout, doStop);
        timer.start(afterMs);
    } else {
        stopper = std::thread([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(afterMs));
            doStop();
        });
    }
    const bool stopped = run();
    const qint64 returnedNs = clock.nsecsElapsed();
    timer.stop(); // a statement that ended before its stop: the stop must not reach the next call
    if (stopper.joinable())
        stopper.join();
    const bool trivial = trivialCall();
    const qint64 idleNs = clock.nsecsElapsed();
    if (!trivial) {
        *why = QStringLiteral("the trivial call after the stop failed");
        return false;
    }
    if (!stopped || stoppedNs < 0 || DatabaseThread::isBusy()) {
        *why = QStringLiteral("the statement was not stopped (it ended %1 ms after it began, the stop at %2 ms)")
                   .arg(double(returnedNs) / 1e6)
                   .arg(double(stoppedNs) / 1e6);
        return false;
    }
    times->toReturn.add(double(returnedNs - stoppedNs) / 1e6);
    times->toIdle.add(double(idleNs - stoppedNs) / 1e6);
    return true;
}

int benchStop(const QString &file, bool events)
{
    DatabaseThread::start(events ? DatabaseThread::Waiting::HandlingEvents : DatabaseThread::Waiting::Blocking);
    Module module;
    QString why;
    if (!module.load(file, CallDatabase::InitialResult::LeftClosed, &why))
        return fail(why);

    // Counting to 500 million takes SQLite half a minute; it is stopped within the first second.
    ResultQuery counting;
    counting.setSql(QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 500000000) "
                                   "SELECT count(*) FROM c"));
    const auto count = [&] {
        DbError e;
        return !counting.open(&e) && e.stop == DbError::Stop::Stopped;
    };
    ReportSession session(module.dmc.get(), module.dmc->OCIQuery2);
    const ReportChoices choices = tenYears();
    const auto report = [&] {
        const ReportRun::Outcome out = session.run(choices);
        return !out.ran && out.error.stop == DbError::Stop::Stopped;
    };
    // The report unstopped, for the range of moments to stop it at.
    SampleSet whole;
    whole.time([&] { session.run(choices); });
    if (module.dmc->OCIQuery2->rowCount() != kDays)
        return fail(QStringLiteral("the report gives %1 rows, not %2").arg(module.dmc->OCIQuery2->rowCount()).arg(kDays));

    StopTimes countTimes, reportTimes;
    for (int r = 0; r <= g_runs; ++r) {
        StopTimes warm;
        const int countAt = 50 + (r * 97) % 900;
        const int reportAt = 50 + int((r * 0.382) * whole.median()) % int(whole.median() * 0.8);
        if (!stopOnce(events, countAt, count, r ? &countTimes : &warm, &why))
            return fail(QStringLiteral("counting: ") + why);
        // The report's time moves from run to run on a busy machine: one that ended before its
        // stop is run again, stopped at half the moment.
        bool reportStopped = false;
        for (int at = reportAt; !reportStopped && at >= 25; at /= 2) {
            reportStopped = stopOnce(events, at, report, r ? &reportTimes : &warm, &why);
            if (!reportStopped && !why.startsWith(QLatin1String("the statement was not stopped")))
                break;
        }
        if (!reportStopped)
            return fail(QStringLiteral("the report: ") + why);
    }
    say("stop, database thread %s, %d runs (stopped 50-950 ms into the count, 50-%.0f ms into the report), "
        "min / median / max ms:\n",
        events ? "handling events (stopped by a timer of the waiting thread)"
               : "blocking (stopped from another thread)",
        g_runs, 50 + whole.median() * 0.8);
    say("  counting to 500,000,000: stop to the call's return %s; to the next trivial call done %s\n",
        qPrintable(spread(countTimes.toReturn)), qPrintable(spread(countTimes.toIdle)));
    say("  the day-by-day report of 01.01.2014-31.12.2023 (%.0f ms unstopped): stop to the call's return %s; "
        "to the next trivial call done %s\n",
        whole.median(), qPrintable(spread(reportTimes.toReturn)), qPrintable(spread(reportTimes.toIdle)));
    // A stop that had to abandon its session would show here: the stopped statement's
    // connection left to its thread, the next work on a new one.
    say("  sessions abandoned: %d\n", DatabaseThread::session());
    return 0;
}

// --- report ---------------------------------------------------------------------------

// How the report runs: inline, or on the thread waited for as a command waits (blocking) or
// as the window waits (handling events).
enum class Run { Inline, Blocking, Events };

// The report once, on a data module loaded for it. Only the report is timed.
bool reportOnce(const QString &file, Run run, double *ms, QString *why)
{
    if (run != Run::Inline)
        DatabaseThread::start(run == Run::Blocking ? DatabaseThread::Waiting::Blocking
                                                   : DatabaseThread::Waiting::HandlingEvents);
    bool ok = false;
    {
        Module module;
        if (!module.load(file, CallDatabase::InitialResult::LeftClosed, why))
            return false;
        ReportSession session(module.dmc.get(), module.dmc->OCIQuery2);
        ReportRun::Outcome out;
        SampleSet one;
        one.time([&] { out = session.run(tenYears()); });
        *ms = one.median();
        ok = out.ran && module.dmc->OCIQuery2->rowCount() == kDays;
        if (!ok)
            *why = out.error.text() + QStringLiteral(" (%1 rows)").arg(module.dmc->OCIQuery2->rowCount());
    }
    if (run != Run::Inline && !DatabaseThread::finish()) {
        *why = QStringLiteral("the thread did not end");
        return false;
    }
    return ok;
}

int benchThreadReport(const QString &file)
{
    SampleSet ms[3], blockingRatio, eventsRatio;
    const Run order[3] = {Run::Inline, Run::Blocking, Run::Events};
    for (int r = 0; r <= g_runs; ++r) {
        double round[3] = {};
        QString why;
        // The order turns round each round, so that none always runs first.
        for (int k = 0; k < 3; ++k) {
            const int i = (k + r) % 3;
            if (!reportOnce(file, order[i], &round[i], &why))
                return fail(why);
        }
        if (r == 0)
            continue;
        for (int i = 0; i < 3; ++i)
            ms[i].add(round[i]);
        blockingRatio.add(round[1] / round[0]);
        eventsRatio.add(round[2] / round[0]);
    }
    say("the day-by-day report of 01.01.2014-31.12.2023 (ReportSession::run, %d rows), %d rounds, "
        "min / median / max:\n",
        kDays, g_runs);
    say("  inline %s ms; on the thread, blocking %s ms; on the thread, handling events %s ms\n",
        qPrintable(spread(ms[0])), qPrintable(spread(ms[1])), qPrintable(spread(ms[2])));
    say("  round by round: blocking / inline %s; handling events / inline %s\n", qPrintable(spread(blockingRatio)),
        qPrintable(spread(eventsRatio)));
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    Clock::set(QDateTime(kToday, QTime(10, 0)));
    QStringList args = app.arguments();
    args.removeFirst();
    const QString command = args.value(0);
    const QString mode = args.value(2);
    const auto runsAt = [&](int i) {
        if (args.size() > i)
            g_runs = qMax(1, args.at(i).toInt());
    };
    int status = 2;
    if (command == QLatin1String("window") && (mode == QLatin1String("inline") || mode == QLatin1String("thread"))) {
        runsAt(3);
        status = benchWindow(args.at(1), mode == QLatin1String("thread"));
    } else if (command == QLatin1String("stop")
               && (mode == QLatin1String("blocking") || mode == QLatin1String("events"))) {
        runsAt(3);
        status = benchStop(args.at(1), mode == QLatin1String("events"));
    } else if (command == QLatin1String("report") && args.size() >= 2) {
        runsAt(2);
        status = benchThreadReport(args.at(1));
    } else {
        std::fputs("usage: ats-bench-thread window DB inline|thread [RUNS] | stop DB blocking|events [RUNS]"
                   " | report DB [RUNS]\n",
                   stderr);
        return 2;
    }
    DatabaseThread::finish();
    return status;
}
