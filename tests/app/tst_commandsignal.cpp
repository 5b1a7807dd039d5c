// SPDX-License-Identifier: GPL-3.0-or-later
// SIGINT or SIGTERM while a command's statement runs (Ctrl+Break on Windows): the command
// ends by that request at once, and leaves nothing behind it, neither output nor a file
// being filled.

#include "../common/FixtureDb.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QtTest>

#ifdef Q_OS_WIN
#include "../common/SystemFixtures.h"

#include <QProcess>
#include <QScopeGuard>

#include <string>

#include <windows.h>
#else
#include <csignal>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

#ifdef Q_OS_WIN

// The status a process ends with when the system's own handler of Ctrl+C or Ctrl+Break ends it.
constexpr DWORD endedByConsoleControl = 0xC000013AU;

// The process's CPU time (user and system) in 100 ns; -1 once it is gone.
qint64 cpuTime(HANDLE process)
{
    FILETIME created, exited, kernel, user;
    DWORD code = 0;
    if (!::GetExitCodeProcess(process, &code) || code != STILL_ACTIVE
        || !::GetProcessTimes(process, &created, &exited, &kernel, &user))
        return -1;
    const auto ticks = [](const FILETIME &f) { return qint64((quint64(f.dwHighDateTime) << 32) | f.dwLowDateTime); };
    return ticks(kernel) + ticks(user);
}

// Whether some process holds `file` open: no one else may then open it without sharing.
bool heldOpen(const QString &file)
{
    const std::wstring name = QDir::toNativeSeparators(file).toStdWString();
    HANDLE h = ::CreateFileW(name.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
        ::CloseHandle(h);
        return false;
    }
    return ::GetLastError() == ERROR_SHARING_VIOLATION;
}

#else

// The process's CPU time in clock ticks (user and system), from /proc; -1 once it is gone.
qint64 cpuTicks(pid_t pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray stat = f.readAll();
    // The name in parentheses may hold blanks; the fields after it are fixed.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    return fields.at(11).toLongLong() + fields.at(12).toLongLong(); // utime, stime
}

// Whether the process holds `file` open.
bool holdsOpen(pid_t pid, const QString &file)
{
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    const QString target = QFileInfo(file).canonicalFilePath();
    for (const QString &fd : fds.entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System)) {
        if (QFile::symLinkTarget(fds.filePath(fd)) == target)
            return true;
    }
    return false;
}

#endif

} // namespace

class tst_CommandSignal : public QObject
{
    Q_OBJECT

    std::unique_ptr<FixtureDb> m_fx;
    QString m_ini;

private slots:
    void initTestCase()
    {
        // The calls are a view that counts up twenty million rows: a report over it keeps its
        // statement busy for some seconds (about ten here), and still comes to an end.
        m_fx = std::make_unique<FixtureDb>(QStringList{QStringLiteral("v_ats_2")});
        m_fx->addStandardLists();
        m_fx->exec(QStringLiteral(
            "CREATE VIEW v_ats_2 AS WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 20000000)"
            " SELECT 1 id_company, '2026-12-14 09:00:00' start_time, i call_id, '2026-12-14' cdate, 9 hon,"
            " 1 dayofweek, 60.0 inp, 30.0 outp, 1 InpCalls, 1 OutpCalls, 10 trunk_number, 100 trunk_route_number,"
            " 5551234 calling_number, '123' called_number FROM n"));
        QSqlDatabase::database(QStringLiteral("fixture-writer"), false).close();
        m_ini = m_fx->writeConfig();
#ifdef Q_OS_WIN
        // Ctrl+Break goes to the processes of a console: one of the test's own where it has none.
        ::AllocConsole();
#endif
    }

#ifdef Q_OS_WIN
    void signalDuringTheStatement_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("report, Ctrl+Break") << QStringLiteral("report");
        QTest::newRow("traffic, Ctrl+Break") << QStringLiteral("traffic");
    }

    // Ctrl+Break reaches only a process group of the console's own: the command is started
    // as one, as cmd.exe's "start /b" does.
    void signalDuringTheStatement()
    {
        QFETCH(QString, command);
        QTemporaryDir out;
        QVERIFY(out.isValid());
        QProcess child;
        child.setProgram(QStringLiteral(ATS_BINARY_DIR "/ats-report"));
        child.setArguments({command, QStringLiteral("--config"), m_ini, QStringLiteral("--from"),
                            QStringLiteral("14.12.2026"), QStringLiteral("--to"), QStringLiteral("14.12.2026"),
                            QStringLiteral("--now"), QStringLiteral("20.12.2026 10:15:30"), QStringLiteral("--csv"),
                            out.filePath(QStringLiteral("rows.csv")), QStringLiteral("--pdf"),
                            out.filePath(QStringLiteral("report.pdf"))});
        child.setCreateProcessArgumentsModifier(
            [](QProcess::CreateProcessArguments *a) { a->flags |= CREATE_NEW_PROCESS_GROUP; });
        child.start();
        QVERIFY2(child.waitForStarted(), qPrintable(child.errorString()));
        HANDLE process = ::OpenProcess(PROCESS_QUERY_INFORMATION | SYNCHRONIZE, FALSE, DWORD(child.processId()));
        QVERIFY(process);
        const auto closeProcess = qScopeGuard([process] { ::CloseHandle(process); });

        // In the statement: the database is open, and the process has since been busy for a
        // good part of a second.
        // Wine counts no CPU time of another process: there a second by the clock.
        QElapsedTimer waited;
        waited.start();
        qint64 openedAt = -1;
        qint64 openedAtMs = -1;
        while (waited.elapsed() < 60000 && child.state() == QProcess::Running) {
            const qint64 used = cpuTime(process);
            if (openedAt < 0 && used >= 0 && heldOpen(m_fx->path())) {
                openedAt = used;
                openedAtMs = waited.elapsed();
            }
            if (openedAt >= 0 && (used - openedAt >= 5000000 || (underWine() && waited.elapsed() - openedAtMs >= 1000)))
                break;
            child.waitForFinished(20);
        }
        if (child.state() != QProcess::Running)
            QFAIL(qPrintable(QStringLiteral("ended before the request, status %1: %2")
                                 .arg(child.exitCode())
                                 .arg(QString::fromUtf8(child.readAllStandardError()))));
        if (openedAt < 0 || !heldOpen(m_fx->path())) {
            child.kill();
            child.waitForFinished(10000);
            QFAIL("the command never came to its statement");
        }

        if (!::GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, DWORD(child.processId()))) {
            const DWORD e = ::GetLastError();
            child.kill();
            child.waitForFinished(10000);
            QSKIP(qPrintable(QStringLiteral("%1 (GenerateConsoleCtrlEvent: error %2)")
                                 .arg(underWine() ? QStringLiteral("Wine sends no Ctrl+Break to a process group")
                                                  : QStringLiteral("this process has no console to send Ctrl+Break on"))
                                 .arg(e)));
        }
        if (!child.waitForFinished(30000)) {
            child.kill();
            child.waitForFinished(10000);
            if (underWine())
                QSKIP("Wine does not hand Ctrl+Break to a process group of its own");
            QFAIL("the command went on after Ctrl+Break");
        }
        DWORD code = 0;
        QVERIFY(::GetExitCodeProcess(process, &code));
        QVERIFY2(code == endedByConsoleControl,
                 qPrintable(QStringLiteral("ended with status %1: %2")
                                .arg(code, 0, 16)
                                .arg(QString::fromUtf8(child.readAllStandardError()))));
        QCOMPARE(child.readAllStandardOutput(), QByteArray());
        QCOMPARE(QDir(out.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 QStringList());
    }
#else
    void signalDuringTheStatement_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("report, SIGINT") << QStringLiteral("report") << int(SIGINT);
        QTest::newRow("report, SIGTERM") << QStringLiteral("report") << int(SIGTERM);
        QTest::newRow("traffic, SIGINT") << QStringLiteral("traffic") << int(SIGINT);
        QTest::newRow("traffic, SIGTERM") << QStringLiteral("traffic") << int(SIGTERM);
    }

    void signalDuringTheStatement()
    {
        QFETCH(QString, command);
        QFETCH(int, signalNumber);
        QTemporaryDir out;
        QTemporaryDir logs;
        QVERIFY(out.isValid() && logs.isValid());
        const QList<QByteArray> args = {
            QByteArrayLiteral(ATS_BINARY_DIR "/ats-report"), command.toUtf8(), "--config", QFile::encodeName(m_ini),
            "--from", "14.12.2026", "--to", "14.12.2026", "--now", "20.12.2026 10:15:30",
            "--csv", QFile::encodeName(out.filePath(QStringLiteral("rows.csv"))),
            "--pdf", QFile::encodeName(out.filePath(QStringLiteral("report.pdf")))};
        const QByteArray stdoutFile = QFile::encodeName(logs.filePath(QStringLiteral("stdout")));
        const QByteArray stderrFile = QFile::encodeName(logs.filePath(QStringLiteral("stderr")));
        std::vector<char *> argv;
        for (const QByteArray &a : args)
            argv.push_back(const_cast<char *>(a.constData()));
        argv.push_back(nullptr);

        const pid_t pid = ::fork();
        QVERIFY(pid >= 0);
        if (pid == 0) {
            // As a shell starts a command in the foreground: both signals as the system has
            // them, none blocked.
            ::signal(SIGINT, SIG_DFL);
            ::signal(SIGTERM, SIG_DFL);
            sigset_t none;
            sigemptyset(&none);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
            const int o = ::open(stdoutFile.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int e = ::open(stderrFile.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (o < 0 || e < 0 || ::dup2(o, 1) < 0 || ::dup2(e, 2) < 0)
                ::_exit(126);
            ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
            ::execv(argv.front(), argv.data());
            ::_exit(127);
        }
        const auto reap = [pid](int *status, int waitMs) {
            QElapsedTimer t;
            t.start();
            do {
                const pid_t r = ::waitpid(pid, status, WNOHANG);
                if (r == pid)
                    return true;
                QTest::qSleep(10);
            } while (t.elapsed() < waitMs);
            return false;
        };
        const auto readLog = [](const QString &path) {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };

        // In the statement: the database is open, and the process has since been busy for a
        // good part of a second, which nothing else after the connection takes.
        QElapsedTimer waited;
        waited.start();
        qint64 openedAt = -1;
        int status = 0;
        bool ended = false;
        while (waited.elapsed() < 60000) {
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                ended = true;
                break;
            }
            const qint64 ticks = cpuTicks(pid);
            if (openedAt < 0 && holdsOpen(pid, m_fx->path()))
                openedAt = ticks;
            if (openedAt >= 0 && ticks - openedAt >= ::sysconf(_SC_CLK_TCK) / 2)
                break;
            QTest::qSleep(20);
        }
        if (ended) {
            QFAIL(qPrintable(QStringLiteral("ended before the signal, status %1: %2")
                                 .arg(status)
                                 .arg(QString::fromUtf8(readLog(logs.filePath(QStringLiteral("stderr")))))));
        }
        if (openedAt < 0 || !holdsOpen(pid, m_fx->path())) {
            ::kill(pid, SIGKILL);
            reap(&status, 10000);
            QFAIL("the command never came to its statement");
        }

        QCOMPARE(::kill(pid, signalNumber), 0);
        if (!reap(&status, 30000)) {
            ::kill(pid, SIGKILL);
            reap(&status, 10000);
            QFAIL("the command went on after the signal");
        }
        QVERIFY2(WIFSIGNALED(status), qPrintable(QStringLiteral("ended with status %1: %2")
                                                     .arg(WIFEXITED(status) ? WEXITSTATUS(status) : -1)
                                                     .arg(QString::fromUtf8(readLog(logs.filePath(QStringLiteral("stderr")))))));
        QCOMPARE(WTERMSIG(status), signalNumber);
        QCOMPARE(readLog(logs.filePath(QStringLiteral("stdout"))), QByteArray());
        QCOMPARE(QDir(out.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 QStringList());
    }
#endif
};

QTEST_GUILESS_MAIN(tst_CommandSignal)
#include "tst_commandsignal.moc"
