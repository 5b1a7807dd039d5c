// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/DbError.h"

#include <QString>

#include <functional>

class QSqlQuery;

// The thread that owns the program's database connection: every connect, statement and
// fetch runs there, and the thread that asks for it (the window's) waits without stopping,
// handling its events, or blocks (a command). A running statement can be stopped from any
// thread, by the operator or by the time limit:
// - on SQLite with sqlite3_interrupt on the connection;
// - on QODBC with SQLCancel on the statement;
// - on any other driver (QOCI among them, whose handles do not reach the call that would
//   break it) by abandoning the session: its thread is left to finish the statement and
//   then closes that connection, while the next work runs on a new thread that logs in
//   again (session() tells the connection's owner);
// - a statement that has not ended a second after its stop is abandoned the same way.
// Until start(), and in a program that never starts it, work runs in the calling thread.
class DatabaseThread
{
public:
    enum class Waiting {
        HandlingEvents, // the caller's event loop runs meanwhile: a window repaints, moves, closes
        Blocking,       // the caller blocks: a command
    };
    enum class End {
        Done,
        Stopped,  // stop(), or the application asked to quit while the caller waited
        TimedOut, // the time limit passed
    };

    static void start(Waiting waiting);
    // Closes the connection on its thread and ends the thread, within a second; false when a
    // thread is still in a statement that cannot be stopped (the process may end anyway).
    static bool finish();
    static bool isStarted();

    // Runs `work` on the thread and returns when it has ended, or at once when it is stopped
    // or runs out of time. `work` must own what it touches (copies, shared state): after a
    // stop that abandoned it, it may still run while the caller goes on. Calls from the
    // waiting thread while a work runs (through its events) queue behind it.
    static End call(const std::function<void()> &work);

    // Stops the work that runs now, if any. From any thread.
    static void stop();
    // Whether a work runs now (between call() and its return).
    static bool isBusy();
    // Rows the statement that runs now has fetched so far; 0 between statements.
    static qint64 rowsRead();

    // Seconds any one work may take before it is stopped as TimedOut; 0 for no limit.
    static void setTimeLimit(int seconds);
    static int timeLimit();

    // The name of the program's connection for work running on the calling thread: Qt's
    // default connection, another name on a thread that replaced an abandoned one.
    static QString connectionName();
    // Counts abandoned sessions: a connection made at another count is gone.
    static int session();

    // The way a driver's statements stop: given the running query, cancel it from another
    // thread. A driver without one is abandoned. SQLite's and QODBC's are built in; a
    // driver of one's own (a test's) can give its own.
    using Cancel = std::function<void(const QSqlQuery &running)>;
    static void setCancel(const QString &driverName, const Cancel &cancel);

    // On the database thread, around one statement from its prepare to its last row: how
    // it can be stopped, and whether it has been. A statement that began after a stop runs
    // nothing: stopped() is true at once.
    class Statement
    {
    public:
        explicit Statement(const QSqlQuery &query);
        ~Statement();
        Statement(const Statement &) = delete;
        Statement &operator=(const Statement &) = delete;
        bool stopped() const;
        void rowRead() const;
    };

    // What a work that did not end says, for the operator (a command prints it).
    static QString stoppedText(End end);
    // The same as the error of the statement it stopped.
    static DbError stopError(End end);
};
