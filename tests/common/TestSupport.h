// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/DatabaseThread.h"
#include "data/Connector.h"
#include "data/ErrorDisplay.h"
#include "data/CallDatabase.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

#include "SystemFixtures.h"

// Keeps what the program would have shown in its error dialogs.
class RecordingErrors : public ErrorDisplay
{
public:
    QStringList shown;
    QStringList kinds; // of each shown: "db", "message", "report", "input" or "information"
    std::function<void()> onShow; // called as each error is shown
    void showDbError(const DbError &e) override { record(e.message, "db"); }
    void showMessage(const QString &t) override { record(t, "message"); }
    void showReportError(const QString &t) override { record(t, "report"); }
    void showInputError(const QString &t) override { record(t, "input"); }
    void showInformation(const QString &t) override { record(t, "information"); }

private:
    void record(const QString &text, const char *kind)
    {
        shown << text;
        kinds << QLatin1String(kind);
        if (onShow)
            onShow();
    }
};

// A server that accepts one password and then serves the fixture file.
class ScriptedServer : public Connector
{
public:
    explicit ScriptedServer(QString file) : m_file(std::move(file)) {}
    QString goodPassword = QStringLiteral("right");
    int attempts = 0;
    QString missingDriver(const ConnectionSettings &) const override { return QString(); }
    Result connect(const ConnectionSettings &s, DbError *error) override
    {
        ++attempts;
        if (s.password != goodPassword) {
            *error = DbError{QStringLiteral("ORA-01017: invalid username/password; logon denied"),
                             QStringLiteral("1017")};
            return BadCredentials;
        }
        ConnectionSettings local;
        local.database = m_file;
        return SqlConnector().connect(local, error);
    }

private:
    QString m_file;
};

// One run of the program's executable.
struct Run
{
    int status = -1; // -1: crashed or hung
    QString out;
    QString err;
    qint64 ms = 0;
};

inline Run runCommand(const QStringList &args,
                      QProcessEnvironment env = QProcessEnvironment::systemEnvironment())
{
    // Qt warns on standard error when the runtime folder is not set.
    static QTemporaryDir runtime;
    if (!env.contains(QStringLiteral("XDG_RUNTIME_DIR")))
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    QProcess p;
    p.setProgram(QStringLiteral(ATS_BINARY_DIR "/ats-report"));
    p.setArguments(args);
    p.setProcessEnvironment(env);
    QElapsedTimer t;
    t.start();
    p.start();
    if (!p.waitForFinished(60000))
        p.kill();
    return Run{p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
               QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError()),
               t.elapsed()};
}

// The shared libraries a run loaded, by file name, from the dynamic loader's trace on
// standard error (LD_DEBUG=libs): its lines "calling init: /path/libX.so.N".
inline QStringList loadedLibraries(const QString &trace)
{
    QStringList names;
    static const QRegularExpression init(QStringLiteral("calling init: (\\S+)"));
    for (auto it = init.globalMatch(trace); it.hasNext();)
        names << QFileInfo(it.next().captured(1)).fileName();
    return names;
}

// Where a run's standard output goes.
struct Stdout
{
    enum Kind { Pipe, File, Closed } kind = Pipe;
    QString file;        // for File
    bool append = false; // for File
};

// One run of the program with its raw standard output (a PDF is no text).
struct RawRun
{
    int status = -1; // -1: crashed or hung
    QByteArray out;
    QString err;
};

inline RawRun runRaw(const QStringList &args, const Stdout &stdoutTo = Stdout(), const QString &workDir = QString(),
              QProcessEnvironment env = QProcessEnvironment::systemEnvironment())
{
    static QTemporaryDir runtime;
    if (!env.contains(QStringLiteral("XDG_RUNTIME_DIR")))
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    const QString program = QStringLiteral(ATS_BINARY_DIR "/ats-report");
    QProcess p;
#ifdef Q_OS_WIN
    // The child is started with no handle for its standard output.
    p.setProgram(program);
    p.setArguments(args);
    if (stdoutTo.kind == Stdout::Closed)
        p.setCreateProcessArgumentsModifier(
            [](QProcess::CreateProcessArguments *a) { a->startupInfo->hStdOutput = INVALID_HANDLE_VALUE; });
#else
    if (stdoutTo.kind == Stdout::Closed) {
        // QProcess always gives the child a standard output; the shell takes it away.
        p.setProgram(QStringLiteral("/bin/sh"));
        p.setArguments(QStringList{QStringLiteral("-c"), QStringLiteral("exec >&-; exec \"$0\" \"$@\""), program}
                       + args);
    } else {
        p.setProgram(program);
        p.setArguments(args);
    }
#endif
    if (stdoutTo.kind == Stdout::File)
        p.setStandardOutputFile(stdoutTo.file, stdoutTo.append ? QIODevice::Append : QIODevice::Truncate);
    if (!workDir.isEmpty())
        p.setWorkingDirectory(workDir);
    p.setProcessEnvironment(env);
    p.start();
    if (!p.waitForFinished(60000))
        p.kill();
    return RawRun{p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
                  QString::fromUtf8(p.readAllStandardError())};
}

// Loads the call database on an embedded file the way the program does; *fatal says why not.
inline bool loadEmbedded(CallDatabase &db, const QString &file, ErrorDisplay *errors, QString *fatal)
{
    ConnectionSettings s;
    s.database = file;
    static SqlConnector connector; // the call database keeps using it
    return db.load(s, &connector, nullptr, errors, fatal);
}

// The program's default connection closed and forgotten, so that the next call database
// opens its own.
// On the database thread, where it was made, when the thread runs.
inline void dropDefaultConnection()
{
    DatabaseThread::call([] {
        const QString name = DatabaseThread::connectionName();
        QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
    });
}
