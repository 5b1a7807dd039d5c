// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/DatabaseThread.h"

#include "data/platform/SharedLibrary.h"
#include "data/platform/WakeEvent.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlResult>
#include <QThread>
#include <QThreadStorage>
#include <QTimer>

#include <atomic>
#include <initializer_list>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>

#include <sqlite3.h>

namespace {

using Clock = std::chrono::steady_clock;

// How long a stopped statement may take to end before its session is abandoned.
constexpr std::chrono::milliseconds stopGrace{1000};
// What the waiting thread's own wake-ups end its event loop with; anything else is the
// application quitting.
constexpr int woken = 0x5a7e;

class Worker;

struct Job
{
    std::function<void()> work;
    Worker *worker = nullptr;
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;     // the work has run (or was skipped on an abandoned thread)
    bool released = false; // its thread was abandoned: the caller goes on without it
    DatabaseThread::End stoppedAs = DatabaseThread::End::Done;
    Clock::time_point stoppedAt;
    std::exception_ptr thrown; // out of the work (memory ran out): thrown again to the caller
    // The caller's wake-up while it waits in an event loop.
    WakeEvent *wakeEvent = nullptr;

    // Under `mutex`.
    void wake()
    {
        ended.notify_all();
        if (wakeEvent)
            wakeEvent->set();
    }
};

// Qt's thread storage rather than thread_local for the name: MinGW's thread_local objects
// with destructors can leave its heap locked when a thread ends.
QString &threadConnection()
{
    static QThreadStorage<QString> names;
    return names.localData();
}
thread_local Worker *t_worker = nullptr; // the worker whose thread this is

class Worker : public QThread
{
public:
    explicit Worker(const QString &connection)
        : m_connection(connection)
    {
        setObjectName(QStringLiteral("database"));
    }

    void post(const std::shared_ptr<Job> &job)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_queue.push_back(job);
        m_wanted.notify_one();
    }
    // No more work: the thread ends once the queue is empty.
    void end()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_ending = true;
        m_wanted.notify_one();
    }
    std::atomic<bool> abandoned{false};

protected:
    void run() override
    {
        threadConnection() = m_connection;
        t_worker = this;
        for (;;) {
            std::shared_ptr<Job> job;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_wanted.wait(lock, [this] { return m_ending || !m_queue.empty(); });
                if (m_queue.empty())
                    break;
                job = m_queue.front();
                m_queue.pop_front();
            }
            // Work queued behind a statement that was abandoned was given up with it.
            std::exception_ptr thrown;
            try {
                if (!abandoned)
                    job->work();
                job->work = nullptr; // what it holds is let go here, where it was used
            } catch (...) {
                thrown = std::current_exception();
                job->work = nullptr;
            }
            const std::lock_guard<std::mutex> lock(job->mutex);
            job->thrown = thrown;
            job->done = true;
            job->wake();
        }
        // The connection goes with the thread that made it.
        if (QSqlDatabase::contains(m_connection)) {
            QSqlDatabase::database(m_connection, false).close();
            QSqlDatabase::removeDatabase(m_connection);
        }
    }

private:
    const QString m_connection;
    std::mutex m_mutex;
    std::condition_variable m_wanted;
    std::deque<std::shared_ptr<Job>> m_queue;
    bool m_ending = false;
};

struct Shared
{
    std::mutex mutex;
    Worker *worker = nullptr;
    QList<Worker *> abandoned;
    DatabaseThread::Waiting waiting = DatabaseThread::Waiting::Blocking;
    int session = 0;
    int timeLimit = 0;
    QList<std::shared_ptr<Job>> inFlight;
    bool stopping = false; // stop() came; until no work is in flight
    DatabaseThread::End stopReason = DatabaseThread::End::Stopped;
    // The statement that runs now, and how to stop it; none between statements.
    bool statementRuns = false;
    std::function<void()> cancel;
    QHash<QString, DatabaseThread::Cancel> cancels;
};

Shared &shared()
{
    static Shared s;
    return s;
}

std::atomic<qint64> g_rows{0};
// Mirrors Shared::stopping for the fetch loops, which ask at every row.
std::atomic<bool> g_stopping{false};
// Held while a cancel runs, so that the statement it cancels outlives it.
std::mutex g_cancelling;

// Under the shared mutex: the worker is left to its statement and a new one takes the
// next work; whoever waits for work on it goes on now.
void abandonWorker(Shared &s)
{
    Worker *old = s.worker;
    if (!old)
        return;
    old->abandoned = true;
    old->end();
    s.abandoned << old;
    ++s.session;
    s.worker = new Worker(QStringLiteral("ats-report-session-%1").arg(s.session));
    s.worker->start();
    if (!s.worker->isRunning()) {
        delete s.worker;
        s.worker = nullptr;
    }
    s.statementRuns = false;
    s.cancel = nullptr;
    for (const std::shared_ptr<Job> &job : std::as_const(s.inFlight)) {
        if (job->worker != old)
            continue;
        const std::lock_guard<std::mutex> lock(job->mutex);
        job->released = true;
        job->wake();
    }
}

void stopAs(DatabaseThread::End reason)
{
    Shared &s = shared();
    std::function<void()> cancel;
    {
        const std::lock_guard<std::mutex> lock(s.mutex);
        if (s.inFlight.isEmpty())
            return;
        if (!s.stopping) {
            s.stopping = true;
            g_stopping = true;
            s.stopReason = reason;
        }
        const Clock::time_point now = Clock::now();
        for (const std::shared_ptr<Job> &job : std::as_const(s.inFlight)) {
            const std::lock_guard<std::mutex> jobLock(job->mutex);
            if (job->stoppedAs != DatabaseThread::End::Done)
                continue;
            job->stoppedAs = reason;
            job->stoppedAt = now;
            job->wake();
        }
        if (!s.statementRuns)
            return; // the next statement sees the stop and runs nothing
        if (!s.cancel) {
            abandonWorker(s);
            return;
        }
        cancel = s.cancel;
        g_cancelling.lock();
    }
    cancel();
    g_cancelling.unlock();
}

// SQLCancel from the driver manager that Qt's ODBC plugin loaded; null when none is loaded.
using SqlCancelFunction = short (*)(void *);
SqlCancelFunction odbcCancel()
{
    static const SqlCancelFunction f = [] {
#ifdef Q_OS_WIN
        const auto libraries = {"odbc32.dll"};
#else
        const auto libraries = {"libodbc.so.2", "libodbc.so.1", "libodbc.so"};
#endif
        return reinterpret_cast<SqlCancelFunction>(SharedLibrary::loadedFunction(libraries, "SQLCancel"));
    }();
    return f;
}

// How the statement of `query` on `db` can be stopped from another thread; empty for none.
std::function<void()> cancelOf(const QSqlDatabase &db, const QSqlQuery &query, const DatabaseThread::Cancel &own)
{
    if (own)
        return [own, &query] { own(query); };
    if (db.driverName() == QLatin1String("QSQLITE")) {
        const QVariant h = db.driver()->handle();
        if (qstrcmp(h.typeName(), "sqlite3*") != 0)
            return {};
        sqlite3 *handle = *static_cast<sqlite3 *const *>(h.constData());
        return [handle] { sqlite3_interrupt(handle); };
    }
    if (db.driverName() == QLatin1String("QODBC")) {
        const QVariant h = query.result() ? query.result()->handle() : QVariant();
        const SqlCancelFunction cancel = odbcCancel();
        // SQLHANDLE is a void *, and a QVariant names it so.
        if (!cancel || (qstrcmp(h.typeName(), "void*") != 0 && qstrcmp(h.typeName(), "SQLHANDLE") != 0))
            return {};
        void *statement = *static_cast<void *const *>(h.constData());
        return [cancel, statement] { cancel(statement); };
    }
    return {};
}

} // namespace

void DatabaseThread::start(Waiting waiting)
{
    Shared &s = shared();
    const std::lock_guard<std::mutex> lock(s.mutex);
    if (s.worker)
        return;
    s.waiting = waiting;
    s.worker = new Worker(QLatin1String(QSqlDatabase::defaultConnection));
    s.worker->start();
    // Without a thread (the process may make no more: a limit) the work runs here, as it
    // would wait for a thread that never comes.
    if (!s.worker->isRunning()) {
        delete s.worker;
        s.worker = nullptr;
    }
}

bool DatabaseThread::isStarted()
{
    Shared &s = shared();
    const std::lock_guard<std::mutex> lock(s.mutex);
    return s.worker != nullptr;
}

bool DatabaseThread::finish()
{
    Shared &s = shared();
    QList<Worker *> workers;
    std::function<void()> cancel;
    {
        const std::lock_guard<std::mutex> lock(s.mutex);
        if (s.worker) {
            // What runs now is stopped: its statement cancelled where it can be, the rest
            // of its work given up with the thread, and whoever waits for it goes on.
            if (!s.inFlight.isEmpty()) {
                s.stopping = true;
                g_stopping = true;
                s.stopReason = End::Stopped;
                s.worker->abandoned = true;
                const Clock::time_point now = Clock::now();
                for (const std::shared_ptr<Job> &job : std::as_const(s.inFlight)) {
                    const std::lock_guard<std::mutex> jobLock(job->mutex);
                    if (job->stoppedAs == End::Done) {
                        job->stoppedAs = End::Stopped;
                        job->stoppedAt = now;
                    }
                    job->released = true;
                    job->wake();
                }
                if (s.statementRuns && s.cancel) {
                    cancel = s.cancel;
                    g_cancelling.lock();
                }
            }
            s.statementRuns = false;
            s.cancel = nullptr;
            s.worker->end();
            workers << s.worker;
            s.worker = nullptr;
        }
        workers << s.abandoned;
        s.abandoned.clear();
    }
    if (cancel) {
        cancel();
        g_cancelling.unlock();
    }
    const Clock::time_point until = Clock::now() + stopGrace;
    bool ended = true;
    for (Worker *w : std::as_const(workers)) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
        if (w->wait(QDeadlineTimer(qMax<qint64>(0, left.count())))) {
            delete w;
        } else {
            ended = false; // still in its statement: left to the end of the process
            const std::lock_guard<std::mutex> lock(s.mutex);
            s.abandoned << w;
        }
    }
    return ended;
}

DatabaseThread::End DatabaseThread::call(const std::function<void()> &work)
{
    Shared &s = shared();
    auto job = std::make_shared<Job>();
    Waiting waiting = Waiting::Blocking;
    int limit = 0;
    bool here = false;
    {
        const std::lock_guard<std::mutex> lock(s.mutex);
        // Work that the thread's own work asks for runs on in it.
        here = !s.worker || !threadConnection().isEmpty();
        if (!here) {
            // A work asked for while a stop ends those in flight is stopped with them.
            if (s.stopping)
                return s.stopReason;
            job->work = work;
            job->worker = s.worker;
            s.inFlight << job;
            waiting = s.waiting;
            limit = s.timeLimit;
            s.worker->post(job);
        }
    }
    if (here) {
        work();
        return End::Done;
    }
    const bool handleEvents = waiting == Waiting::HandlingEvents && QCoreApplication::instance()
        && QThread::currentThread() == QCoreApplication::instance()->thread();
    bool quitting = false;
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(limit);
    for (;;) {
        Clock::time_point next = Clock::time_point::max();
        {
            std::unique_lock<std::mutex> lock(job->mutex);
            if (job->done || job->released)
                break;
            if (job->stoppedAs == End::Done && limit > 0) {
                if (Clock::now() >= deadline) {
                    lock.unlock();
                    stopAs(End::TimedOut);
                    continue;
                }
                next = deadline;
            } else if (job->stoppedAs != End::Done) {
                if (Clock::now() >= job->stoppedAt + stopGrace) {
                    lock.unlock();
                    const std::lock_guard<std::mutex> sharedLock(s.mutex);
                    if (job->worker == s.worker)
                        abandonWorker(s);
                    continue;
                }
                next = job->stoppedAt + stopGrace;
            }
            if (!handleEvents || quitting) {
                if (next == Clock::time_point::max())
                    job->ended.wait(lock);
                else
                    job->ended.wait_until(lock, next);
                continue;
            }
        }
        QEventLoop loop;
        WakeEvent wake;
        if (!wake.isValid()) {
            quitting = true; // no descriptor left: wait as a command does
            continue;
        }
        wake.onSet(&loop, [&loop] { loop.exit(woken); });
        if (next != Clock::time_point::max()) {
            const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now()).count();
            QTimer::singleShot(int(qBound(qint64(0), qint64(ms) + 1, qint64(24 * 3600 * 1000))), &loop, [&loop] { loop.exit(woken); });
        }
        int code = woken;
        bool waited = false;
        {
            const std::lock_guard<std::mutex> lock(job->mutex);
            if (!job->done && !job->released) {
                job->wakeEvent = &wake;
                waited = true;
            }
        }
        if (waited) {
            code = loop.exec();
            const std::lock_guard<std::mutex> lock(job->mutex);
            job->wakeEvent = nullptr;
        }
        if (code != woken) {
            // The application is quitting: its loops cannot run any more.
            quitting = true;
            stopAs(End::Stopped);
        }
    }
    const std::lock_guard<std::mutex> lock(s.mutex);
    s.inFlight.removeOne(job);
    if (s.inFlight.isEmpty()) {
        s.stopping = false;
        g_stopping = false;
    }
    const std::lock_guard<std::mutex> jobLock(job->mutex);
    if (job->thrown && !job->released)
        std::rethrow_exception(job->thrown);
    return job->stoppedAs;
}

void DatabaseThread::stop()
{
    stopAs(End::Stopped);
}

bool DatabaseThread::isBusy()
{
    Shared &s = shared();
    const std::lock_guard<std::mutex> lock(s.mutex);
    return !s.inFlight.isEmpty();
}

qint64 DatabaseThread::rowsRead()
{
    return g_rows.load(std::memory_order_relaxed);
}

void DatabaseThread::setTimeLimit(int seconds)
{
    Shared &s = shared();
    const std::lock_guard<std::mutex> lock(s.mutex);
    s.timeLimit = qMax(0, seconds);
}

int DatabaseThread::timeLimit()
{
    Shared &s = shared();
    const std::lock_guard<std::mutex> lock(s.mutex);
    return s.timeLimit;
}

QString DatabaseThread::connectionName()
{
    return threadConnection().isEmpty() ? QLatin1String(QSqlDatabase::defaultConnection) : threadConnection();
}

int DatabaseThread::session()
{
    Shared &s = shared();
    const std::lock_guard<std::mutex> lock(s.mutex);
    return s.session;
}

void DatabaseThread::setCancel(const QString &driverName, const Cancel &cancel)
{
    Shared &s = shared();
    const std::lock_guard<std::mutex> lock(s.mutex);
    if (cancel)
        s.cancels.insert(driverName, cancel);
    else
        s.cancels.remove(driverName);
}

DatabaseThread::Statement::Statement(const QSqlQuery &query)
{
    Shared &s = shared();
    // Only work on the thread is stopped; a program without one runs its statements through.
    if (threadConnection().isEmpty()) {
        g_rows.store(0, std::memory_order_relaxed);
        return;
    }
    // A session given up goes on alone: what runs now is another thread's statement.
    if (t_worker->abandoned)
        return;
    g_rows.store(0, std::memory_order_relaxed);
    const QSqlDatabase db = QSqlDatabase::database(connectionName(), false);
    std::function<void()> cancel = cancelOf(db, query, [&] {
        const std::lock_guard<std::mutex> lock(s.mutex);
        return s.cancels.value(db.driverName());
    }());
    const std::lock_guard<std::mutex> lock(s.mutex);
    if (s.worker != t_worker)
        return;
    s.statementRuns = true;
    s.cancel = std::move(cancel);
}

DatabaseThread::Statement::~Statement()
{
    if (threadConnection().isEmpty())
        return;
    Shared &s = shared();
    const std::lock_guard<std::mutex> lock(s.mutex);
    // A cancel under way still uses the statement, whichever thread it is the program's.
    const std::lock_guard<std::mutex> cancelling(g_cancelling);
    if (s.worker != t_worker)
        return; // given up: the state is the new thread's
    s.statementRuns = false;
    s.cancel = nullptr;
}

bool DatabaseThread::Statement::stopped() const
{
    return !threadConnection().isEmpty() && (g_stopping.load(std::memory_order_relaxed) || t_worker->abandoned);
}

void DatabaseThread::Statement::rowRead() const
{
    if (t_worker && t_worker->abandoned)
        return;
    g_rows.fetch_add(1, std::memory_order_relaxed);
}

QString DatabaseThread::stoppedText(End end)
{
    switch (end) {
    case End::Done:
        return QString();
    case End::Stopped:
        return QStringLiteral("Отчёт остановлен.");
    case End::TimedOut:
        return QStringLiteral("Запрос выполнялся слишком долго, дольше предела в %1 с (timeout), и остановлен.")
            .arg(timeLimit());
    }
    return QString();
}

DbError DatabaseThread::stopError(End end)
{
    DbError e{stoppedText(end), QString()};
    e.stop = end == End::TimedOut ? DbError::Stop::TimeLimit : end == End::Stopped ? DbError::Stop::Stopped
                                                                                  : DbError::Stop::None;
    return e;
}
