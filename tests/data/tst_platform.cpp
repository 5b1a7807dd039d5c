// SPDX-License-Identifier: GPL-3.0-or-later
// The POSIX side of the small system interfaces, where the program meets them.
#include "data/LocalPath.h"
#include "data/platform/AtomicReplace.h"
#include "data/platform/EndRequest.h"
#include "data/platform/FileIdentity.h"
#include "data/platform/OthersAccess.h"
#include "data/platform/SharedLibrary.h"
#include "data/platform/StandardStreams.h"
#include "data/platform/UserFolders.h"
#include "data/platform/WakeEvent.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// A marker the end-request handler writes into a pipe: async-signal-safe.
int g_marker = -1;
void markCleanUp()
{
    const char c = 'x';
    [[maybe_unused]] const ssize_t n = ::write(g_marker, &c, 1);
}

// Runs `child` in a forked process; its wait status.
template <typename F>
int inChild(F child)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        child();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

} // namespace

class tst_Platform : public QObject
{
    Q_OBJECT

private slots:
    void fileIdentity();
    void fileIdentityOfDescriptor();
    void atomicReplace();
    void atomicReplaceFails();
    void userFolders_data();
    void userFolders();
    void othersAccess_data();
    void othersAccess();
    void sharedLibrary();
    void wakeEventFromAnotherThread();
    void endRequestCleansUpThenEnds();
    void heldStandardStreamsStayClosedToFiles();
};

void tst_Platform::fileIdentity()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A name of bytes that are no UTF-8, as the program holds it.
    const QString file = LocalPath::fromBytes(QFile::encodeName(dir.path()) + "/db\xff.sqlite");
    QVERIFY(writeFile(QString::fromUtf8(QFile::encodeName(dir.path()) + "/db") , "other"));
    const int fd = ::open(LocalPath::toBytes(file).constData(), O_WRONLY | O_CREAT, 0600);
    QVERIFY(fd >= 0);
    ::close(fd);
    const QString hard = dir.filePath(QStringLiteral("hard"));
    const QString soft = dir.filePath(QStringLiteral("soft"));
    QCOMPARE(::link(LocalPath::toBytes(file).constData(), QFile::encodeName(hard).constData()), 0);
    QCOMPARE(::symlink(LocalPath::toBytes(file).constData(), QFile::encodeName(soft).constData()), 0);

    const FileIdentity id = FileIdentity::of(file);
    QVERIFY(id.known);
    QCOMPARE(FileIdentity::of(hard), id);
    QCOMPARE(FileIdentity::of(soft), id);
    QCOMPARE(FileIdentity::of(dir.path() + QStringLiteral("/./hard")), id);
    QVERIFY(FileIdentity::of(dir.filePath(QStringLiteral("db"))) != id);
    QVERIFY(FileIdentity::of(dir.path()) != id);
    // Another file renamed over the name is another file.
    QVERIFY(writeFile(dir.filePath(QStringLiteral("new")), "new"));
    QCOMPARE(::rename(QFile::encodeName(dir.filePath(QStringLiteral("new"))).constData(),
                      QFile::encodeName(hard).constData()), 0);
    QVERIFY(FileIdentity::of(hard) != id);
    QCOMPARE(FileIdentity::of(soft), id);
    // Nothing there: unknown, and unknown equals nothing, not even itself.
    const FileIdentity none = FileIdentity::of(dir.filePath(QStringLiteral("missing")));
    QVERIFY(!none.known);
    QVERIFY(none != none);
    QVERIFY(!FileIdentity::of(QString()).known);
    ::unlink(LocalPath::toBytes(file).constData()); // QTemporaryDir cannot name it
}

void tst_Platform::fileIdentityOfDescriptor()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("out.csv"));
    QVERIFY(writeFile(file, "a;b\n"));
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY);
    QVERIFY(fd >= 0);
    QCOMPARE(FileIdentity::ofRegular(fd), FileIdentity::of(file));
    ::close(fd);
    int fds[2];
    QCOMPARE(::pipe(fds), 0);
    QVERIFY(!FileIdentity::ofRegular(fds[1]).known);
    ::close(fds[0]);
    ::close(fds[1]);
    const int folder = ::open(QFile::encodeName(dir.path()).constData(), O_RDONLY | O_DIRECTORY);
    QVERIFY(!FileIdentity::ofRegular(folder).known);
    ::close(folder);
    QVERIFY(!FileIdentity::ofRegular(fds[1]).known); // closed now
}

void tst_Platform::atomicReplace()
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("отчёт.csv"));
    const QString fresh = dir.filePath(QStringLiteral(".отчёт.csv.1"));
    QVERIFY(writeFile(target, "old"));
    // A reader that has the old file open keeps reading the old file.
    QFile reader(target);
    QVERIFY(reader.open(QIODevice::ReadOnly));
    QVERIFY(writeFile(fresh, "new contents"));
    int e = 0;
    QVERIFY(AtomicReplace::flushToDisk(fresh, &e));
    QVERIFY(AtomicReplace::replace(fresh, target, &e));
    QCOMPARE(e, 0);
    QCOMPARE(readFile(target), QByteArray("new contents"));
    QVERIFY(!QFile::exists(fresh));
    QCOMPARE(reader.readAll(), QByteArray("old"));
    // A target not there yet is made.
    const QString second = dir.filePath(QStringLiteral("second.csv"));
    QVERIFY(writeFile(fresh, "2"));
    QVERIFY(AtomicReplace::replace(fresh, second, &e));
    QCOMPARE(readFile(second), QByteArray("2"));
}

void tst_Platform::atomicReplaceFails()
{
    QTemporaryDir dir;
    const QString fresh = dir.filePath(QStringLiteral("new"));
    QVERIFY(writeFile(fresh, "kept"));
    // A folder with something in it is not replaced; the new file stays for the caller.
    const QString folder = dir.filePath(QStringLiteral("folder"));
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/inside")));
    int e = 0;
    QVERIFY(!AtomicReplace::replace(fresh, folder, &e));
    QVERIFY(e == EISDIR || e == ENOTEMPTY || e == EEXIST);
    QCOMPARE(readFile(fresh), QByteArray("kept"));
    e = 0;
    QVERIFY(!AtomicReplace::replace(dir.filePath(QStringLiteral("missing")), dir.filePath(QStringLiteral("t")), &e));
    QCOMPARE(e, ENOENT);
    e = 0;
    QVERIFY(!AtomicReplace::flushToDisk(dir.filePath(QStringLiteral("missing")), &e));
    QCOMPARE(e, ENOENT);
}

void tst_Platform::userFolders_data()
{
    QTest::addColumn<QByteArray>("variable");
    QTest::addColumn<QString>("value");    // "" unsets it
    QTest::addColumn<QString>("expected"); // "~" is the home folder

    const QString abs = QStringLiteral("/srv/xdg/конфиг");
    QTest::newRow("settings, unset") << QByteArray("XDG_CONFIG_HOME") << QString() << QStringLiteral("~/.config");
    QTest::newRow("settings, absolute") << QByteArray("XDG_CONFIG_HOME") << abs << abs;
    QTest::newRow("settings, relative") << QByteArray("XDG_CONFIG_HOME") << QStringLiteral("conf") << QStringLiteral("~/.config");
    QTest::newRow("data, unset") << QByteArray("XDG_DATA_HOME") << QString() << QStringLiteral("~/.local/share");
    QTest::newRow("data, absolute") << QByteArray("XDG_DATA_HOME") << abs << abs;
    QTest::newRow("data, relative") << QByteArray("XDG_DATA_HOME") << QStringLiteral("./d") << QStringLiteral("~/.local/share");
    QTest::newRow("state, unset") << QByteArray("XDG_STATE_HOME") << QString() << QStringLiteral("~/.local/state");
    QTest::newRow("state, absolute") << QByteArray("XDG_STATE_HOME") << abs << abs;
    QTest::newRow("state, relative") << QByteArray("XDG_STATE_HOME") << QStringLiteral("st") << QStringLiteral("~/.local/state");
}

void tst_Platform::userFolders()
{
    QFETCH(QByteArray, variable);
    QFETCH(QString, value);
    QFETCH(QString, expected);
    QTemporaryDir home;
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(home.path()));
    for (const char *v : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"})
        qunsetenv(v);
    if (!value.isEmpty())
        qputenv(variable.constData(), value.toUtf8());
    const QString got = variable == "XDG_CONFIG_HOME" ? UserFolders::settings()
                        : variable == "XDG_DATA_HOME" ? UserFolders::data()
                                                      : UserFolders::state();
    qunsetenv(variable.constData());
    qputenv("HOME", oldHome);
    expected.replace(QLatin1Char('~'), home.path());
    QCOMPARE(got, expected);
}

void tst_Platform::othersAccess_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("read");
    QTest::addColumn<bool>("write");
    QTest::newRow("0600") << 0600 << false << false;
    QTest::newRow("0400") << 0400 << false << false;
    QTest::newRow("0640 group reads") << 0640 << true << false;
    QTest::newRow("0604 others read") << 0604 << true << false;
    QTest::newRow("0620 group writes") << 0620 << false << true;
    QTest::newRow("0602 others write") << 0602 << false << true;
    QTest::newRow("0666") << 0666 << true << true;
    QTest::newRow("0700 run bit only") << 0711 << false << false;
}

void tst_Platform::othersAccess()
{
    QFETCH(int, mode);
    QFETCH(bool, read);
    QFETCH(bool, write);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("ats-report.ini"));
    QVERIFY(writeFile(file, "[database]\n"));
    QCOMPARE(::chmod(QFile::encodeName(file).constData(), mode_t(mode)), 0);
    const OthersAccess a = OthersAccess::of(file);
    QCOMPARE(a.read, read);
    QCOMPARE(a.write, write);
    const OthersAccess none = OthersAccess::of(dir.filePath(QStringLiteral("missing")));
    QVERIFY(!none.read && !none.write);
}

void tst_Platform::sharedLibrary()
{
    // Only what is loaded already: the C library is, unixODBC's driver manager is not.
    QVERIFY(SharedLibrary::loadedFunction({"libnot-there.so.9", "libc.so.6"}, "strlen"));
    QVERIFY(!SharedLibrary::loadedFunction({"libodbc.so.2"}, "SQLCancel"));
    QVERIFY(!SharedLibrary::loadedFunction({"libc.so.6"}, "no_such_function_here"));
    QVERIFY(SharedLibrary::keptFunction("libodbcinst.so.2", "SQLGetPrivateProfileString"));
    QVERIFY(!SharedLibrary::keptFunction("libnot-there.so.9", "f"));

    QTemporaryDir dir;
    const QString notLibrary = dir.filePath(QStringLiteral("qsqlfake.so"));
    QVERIFY(writeFile(notLibrary, "not an ELF file"));
    QString reason;
    QVERIFY(!SharedLibrary::loads(notLibrary, &reason));
    QVERIFY2(reason.contains(QStringLiteral("qsqlfake.so")), qPrintable(reason));
    reason.clear();
    QVERIFY(SharedLibrary::loads(QStringLiteral("libodbcinst.so.2"), &reason));
    QVERIFY(reason.isEmpty());
}

void tst_Platform::wakeEventFromAnotherThread()
{
    int argc = 1;
    char name[] = "tst_platform";
    char *argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    for (const bool early : {true, false}) {
        QEventLoop loop;
        WakeEvent wake;
        QVERIFY(wake.isValid());
        int runs = 0;
        wake.onSet(&loop, [&] {
            ++runs;
            loop.exit(1);
        });
        // Set before the loop runs, or while it does: either way the loop wakes.
        std::thread other([&wake, early] {
            if (!early)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            wake.set();
            wake.set();
        });
        if (early)
            other.join();
        QTimer::singleShot(10000, &loop, [&loop] { loop.exit(2); });
        QCOMPARE(loop.exec(), 1);
        if (!early)
            other.join();
        QVERIFY(runs >= 1);
    }
}

void tst_Platform::endRequestCleansUpThenEnds()
{
    for (const int signalNumber : {SIGTERM, SIGINT}) {
        for (const bool ignored : {false, true}) {
            int fds[2];
            QCOMPARE(::pipe(fds), 0);
            const int status = inChild([&] {
                // As the program starts, not with Qt Test's own handlers.
                std::signal(SIGTERM, SIG_DFL);
                std::signal(SIGINT, SIG_DFL);
                if (ignored)
                    std::signal(signalNumber, SIG_IGN);
                g_marker = fds[1];
                EndRequest::cleanUpFirst(markCleanUp);
                ::raise(signalNumber);
            });
            ::close(fds[1]);
            char c = 0;
            const ssize_t n = ::read(fds[0], &c, 1);
            ::close(fds[0]);
            if (ignored) {
                // Started ignoring it: still ignored, nothing cleaned up, the child ends normally.
                QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
                QCOMPARE(n, ssize_t(0));
            } else {
                QVERIFY(WIFSIGNALED(status));
                QCOMPARE(WTERMSIG(status), signalNumber);
                QCOMPARE(n, ssize_t(1));
            }
        }
    }
}

void tst_Platform::heldStandardStreamsStayClosedToFiles()
{
    QTemporaryDir dir;
    const QByteArray file = QFile::encodeName(dir.filePath(QStringLiteral("db")));
    const int status = inChild([&] {
        ::close(STDOUT_FILENO);
        StandardStreams::holdClosed();
        const int fd = ::open(file.constData(), O_WRONLY | O_CREAT, 0600);
        // The next file opened does not take standard output's place, and a write to it fails.
        const bool ok = fd > STDERR_FILENO && ::write(STDOUT_FILENO, "x", 1) < 0;
        ::_exit(ok ? 0 : 1);
    });
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
    QVERIFY(QFileInfo(QString::fromUtf8(file)).size() == 0);
}

QTEST_APPLESS_MAIN(tst_Platform)
#include "tst_platform.moc"
