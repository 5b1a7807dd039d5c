// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/OutputFile.h"
#include "data/Settings.h"

#include "../common/FileChecks.h"
#include "../common/FixtureDb.h"
#include "../common/SmallTmpfs.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include "../common/SystemFixtures.h"

#ifdef Q_OS_WIN
#include "data/platform/SystemError.h"

#include "WindowsAccess.h"

#include <io.h>
#include <windows.h>
#else
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

#ifdef Q_OS_WIN
// The error numbers the tests expect, named as on POSIX.
constexpr int NoSuchFile = ERROR_PATH_NOT_FOUND;
// IsFolder and NotPermitted are one number here, while POSIX has EISDIR and EACCES, so on Windows
// a test that expects either cannot tell the two causes apart.
constexpr int IsFolder = ERROR_ACCESS_DENIED;
constexpr int NotPermitted = ERROR_ACCESS_DENIED;

// The tests look for this text inside OutputFile's messages, so it has to match, word for word,
// what the program says for the same number.
QString reason(int e)
{
    return SystemError::text(e);
}

// The wide-character calls get the path with backslashes. The string is a temporary: its c_str()
// lasts to the end of the full expression, so pass it straight into the call and do not store the
// pointer.
std::wstring native(const QString &path)
{
    return QDir::toNativeSeparators(path).toStdWString();
}

#else
constexpr int NoSuchFile = ENOENT;
constexpr int IsFolder = EISDIR;
constexpr int NotPermitted = EACCES;

QString reason(int e)
{
    // strerror() answers in the locale's 8-bit encoding, which need not be UTF-8.
    return QString::fromLocal8Bit(std::strerror(e));
}
#endif

// Makes or empties the file; its folder must exist. The flush is part of the result because QFile
// buffers: without it a failure to write the last bytes would surface only in the destructor,
// which reports nothing.
bool writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size() && f.flush();
}

// A file that cannot be opened gives an empty array, just as an empty file does. The tests compare
// with non-empty bytes, so a match also proves that the file is there.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A write through OutputFile as the writer (a child, on POSIX) sees it: "ok" or the error message.
QByteArray writeResult(const QString &target, const QByteArray &data)
{
    QString error;
    // The message goes as UTF-8 so that it can cross asUser()'s pipe and be read back with
    // QString::fromUtf8().
    return OutputFile::write(target, data, &error) ? QByteArray("ok") : error.toUtf8();
}

#ifdef Q_OS_WIN
// Has to differ from S_IFDIR, S_IFREG and 0, the other results of typeOf(), so that a link can be
// told from what it leads to.
constexpr int S_IFLNK_WIN = 0120000;

// What a name is, as stat's file type: a link itself unless followed.
int typeOf(const QString &path, bool follow = true)
{
    // This call describes the link itself and does not follow it, so following has to be worked
    // out below from the reparse point attribute.
    const DWORD attributes = ::GetFileAttributesW(native(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return 0;
    if (!follow && (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return S_IFLNK_WIN;
    // A link whose end is missing counts as no file when followed, as stat() has it on POSIX.
    if (follow && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) && !QFileInfo::exists(path))
        return 0;
    // A link to a folder carries the directory attribute itself, so the attributes read above are
    // enough for a followed link too.
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? S_IFDIR : S_IFREG;
}

#else
// Gives 0 when the name leads nowhere, which is no file type, so a missing file can be compared
// like the others. A dangling link gives 0 when followed and S_IFLNK when not.
mode_t typeOf(const QString &path, bool follow = true)
{
    struct stat st;
    const QByteArray name = QFile::encodeName(path);
    if ((follow ? ::stat(name.constData(), &st) : ::lstat(name.constData(), &st)) != 0)
        return 0;
    return st.st_mode & S_IFMT;
}

int modeOf(const QString &path)
{
    struct stat st;
    // The mask drops the file type and keeps the permission bits with set-uid, set-gid and sticky.
    // No mode equals -1, so a missing file fails every comparison with an expected mode.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

bool chownPath(const QString &path, uid_t uid)
{
    // lchown() changes a link itself, not the file it leads to. The group gets the same number as
    // the user, which fits the ids that become() takes on. Giving files to another user needs
    // root.
    return ::lchown(QFile::encodeName(path).constData(), uid, uid) == 0;
}

bool chmodPath(const QString &path, mode_t mode)
{
    // Unlike the mode given when a file or folder is made, this one is not cut by the umask, so
    // the tests get exactly the bits they name, such as 01777.
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

// Ids that no account or group has, for throwaway users.
std::vector<uid_t> unusedIds(int count)
{
    std::vector<uid_t> ids;
    // Both the user and the group of a number must be free, since become() and chownPath() use it
    // for both. The list may come out shorter than `count` when the range runs out, so callers
    // check its size.
    for (uid_t id = 61000; id < 65000 && int(ids.size()) < count; ++id) {
        if (!::getpwuid(id) && !::getgrgid(id))
            ids.push_back(id);
    }
    return ids;
}

// Becomes `uid` (with the group of that number and no others), in a child that is about to
// end. False when that is not possible.
bool become(uid_t uid)
{
    // Nothing changes in this case, so the child keeps the groups of the user who runs the suite.
    if (uid == ::geteuid())
        return true;
    // The order matters: once the user id is no longer root's, the process may not change its
    // groups. Real, effective and saved ids are all set, so that the child cannot go back to root
    // and permission checks treat it as an ordinary user.
    return ::setgroups(0, nullptr) == 0 && ::setresgid(uid, uid, uid) == 0 && ::setresuid(uid, uid, uid) == 0;
}

// Runs `body` in a forked child as `uid` and gives what it returned; nothing when the
// child could not become that user or did not end normally.
std::optional<QByteArray> asUser(uid_t uid, const std::function<QByteArray()> &body)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return std::nullopt;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        // The child leaves through _exit() on every path, so it neither runs the test's exit
        // handlers and static destructors a second time nor returns into the test run.
        if (!become(uid))
            ::_exit(3);
        // `body` works on the child's copy of memory: what it assigns to captured variables is
        // lost, and only the bytes it returns reach the parent.
        const QByteArray out = body();
        int e = 0;
        // An answer that did not go through whole ends the child with status 4, so the parent
        // drops it instead of taking a cut-off text for the result.
        OutputFile::writeAll(fds[1], out, &e);
        ::_exit(e == 0 ? 0 : 4);
    }
    ::close(fds[1]);
    QByteArray got;
    char buf[4096];
    ssize_t n;
    // Reads to the end of the pipe before waiting for the child. The other way round, an answer
    // larger than the pipe holds would leave the child stuck in its write and the parent stuck in
    // waitpid(). The end is seen because the parent has closed its own writing end; an interrupted
    // read adds nothing and is tried again.
    while ((n = ::read(fds[0], buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
        got.append(buf, int(n > 0 ? n : 0));
    ::close(fds[0]);
    int status = 0;
    // A failed fork() also comes here: with no writer left, the loop above ended at once with
    // nothing read.
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return got;
}

// Starts the program as `uid` with `environment` added, its standard error to `errFile`.
pid_t startProgram(const QStringList &args, uid_t uid, const QStringList &environment, const QString &errFile)
{
    // All the strings and pointer arrays are built before fork(), so the child has only system
    // calls left to make before execve().
    std::vector<QByteArray> argBytes{QByteArray(ATS_BINARY_DIR "/ats-report")};
    for (const QString &a : args)
        argBytes.push_back(QFile::encodeName(a));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Splits at the first "=" only, since a value may hold more of them:
    // "ASAN_OPTIONS=:verify_asan_link_order=0" gives the name ASAN_OPTIONS and the value
    // ":verify_asan_link_order=0". An entry replaces an inherited variable of the same name.
    for (const QString &e : environment)
        env.insert(e.section(QLatin1Char('='), 0, 0), e.section(QLatin1Char('='), 1));
    std::vector<QByteArray> envBytes;
    for (const QString &e : env.toStringList())
        envBytes.push_back(e.toLocal8Bit());
    // These point into the byte arrays above, which must stay alive and unchanged until execve().
    // Both lists end with a null pointer, as execve() requires.
    std::vector<char *> argv, envp;
    for (QByteArray &a : argBytes)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (QByteArray &e : envBytes)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    const QByteArray err = QFile::encodeName(errFile);
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Whatever this test was started with, the program starts with the usual dispositions.
        ::signal(SIGTERM, SIG_DFL);
        ::signal(SIGINT, SIG_DFL);
        // Opened before become(), with the rights of the user who runs the suite, so `uid` itself
        // needs no access to the folder of `errFile`.
        const int errFd = ::open(err.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        const int nullFd = ::open("/dev/null", O_RDWR);
        // Standard output is discarded and standard input is empty; only what the program says on
        // standard error can be checked. Status 127 means that the program was not started.
        if (errFd < 0 || nullFd < 0 || ::dup2(nullFd, STDIN_FILENO) < 0 || ::dup2(nullFd, STDOUT_FILENO) < 0
            || ::dup2(errFd, STDERR_FILENO) < 0 || !become(uid))
            ::_exit(127);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    // In the parent: -1 when fork() failed, otherwise a child that the caller has to collect with
    // waitpid().
    return pid;
}


#endif

} // namespace

// Runs OutputFile against real files, links, devices and pipes, then looks at the folder
// afterwards as well as at the returned message. initTestCase() builds one shared folder and makes
// it the current one, for the tests whose targets are relative; tests that write files of their
// own make their own temporary folders. Steps that need another user's rights run in a child
// through asUser() or startProgram(), while the parent keeps its rights and checks the outcome.
class tst_OutputFile : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // The database and settings file in m_dir that protectedMatch() asks about; it works on a
    // copy, so rows do not affect each other.
    ConnectionSettings m_settings;
    QString m_previousCurrent;
    // Empty when the links were made. Otherwise protectedMatch() skips the rows that need a link
    // and names the database by its own path in the rest.
    QString m_noLinks; // why the system made no symbolic links for initTestCase

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // data/calls.db, opened through the link db.link; its journal is there, its
        // -wal and -shm are not yet. The settings file r.ini with a hard link.
        const QString d = m_dir.path();
        QVERIFY(QDir(d).mkpath(QStringLiteral("data")));
        QVERIFY(QDir(d).mkpath(QStringLiteral("sub")));
        QVERIFY(writeFile(d + QStringLiteral("/data/calls.db"), "SQLite format 3"));
        QVERIFY(writeFile(d + QStringLiteral("/data/calls.db-journal"), "journal"));
        QVERIFY(writeFile(d + QStringLiteral("/r.ini"), "[database]\n"));
#ifdef Q_OS_WIN
        // QFile::link makes shortcuts on Windows, files of their own: these are the system's links.
        m_noLinks = symbolicLink(QStringLiteral("data/calls.db"), d + QStringLiteral("/db.link"));
        // Stops at the first link that fails, so that the reason kept is the first one.
        if (m_noLinks.isEmpty())
            m_noLinks = symbolicLink(QStringLiteral("data"), d + QStringLiteral("/folder.link"), true);
        if (m_noLinks.isEmpty())
            m_noLinks = symbolicLink(QStringLiteral("data/calls.db-wal"), d + QStringLiteral("/wal.link"));
        QVERIFY(::CreateHardLinkW(native(d + QStringLiteral("/ini.hard")).c_str(), native(d + QStringLiteral("/r.ini")).c_str(),
                                  nullptr));
#else
        // Link texts are relative to the folder of the link, not to the current folder, which is
        // changed only at the end of this method.
        QVERIFY(QFile::link(QStringLiteral("data/calls.db"), d + QStringLiteral("/db.link")));
        QVERIFY(QFile::link(QStringLiteral("data"), d + QStringLiteral("/folder.link")));
        // A hard link is a second name for the same file with nothing in its path to resolve, so
        // ini.hard can be recognised only by comparing the files themselves.
        QVERIFY(::link(QFile::encodeName(d + QStringLiteral("/r.ini")).constData(),
                       QFile::encodeName(d + QStringLiteral("/ini.hard")).constData())
                == 0);
        // Dangling on purpose: data/calls.db-wal is not made, yet a write through this link would
        // create it beside the database.
        QVERIFY(QFile::link(QStringLiteral("data/calls.db-wal"), d + QStringLiteral("/wal.link")));
#endif
        // Naming the database by its link makes protectedFiles() answer for two sets of
        // companions: the table expects both data/calls.db-wal and db.link-wal to be protected.
        m_settings.database = d + QStringLiteral("/db.link");
        m_settings.sourceFile = d + QStringLiteral("/r.ini");
        m_previousCurrent = QDir::currentPath();
        QVERIFY(QDir::setCurrent(d));
    }

    // Leaves the folder before m_dir, destroyed with the object, removes it.
    void cleanupTestCase() { QDir::setCurrent(m_previousCurrent); }

    // Which file a target would write over, however it is named; neighbours are free.
    void protectedMatch_data()
    {
        QTest::addColumn<QString>("target"); // relative to the test folder, the current one
        QTest::addColumn<QString>("match");  // the protected entry, relative; empty for none
        QTest::newRow("database by its link") << "db.link" << "db.link";
        QTest::newRow("database by its own name") << "data/calls.db" << "db.link";
        QTest::newRow("database through a folder link") << "folder.link/calls.db" << "db.link";
        // ABS stands for the path of the test folder; the test puts it in.
        QTest::newRow("database by an absolute path") << "ABS/data/calls.db" << "db.link";
        QTest::newRow("journal there") << "data/calls.db-journal" << "data/calls.db-journal";
        QTest::newRow("wal not there yet") << "data/calls.db-wal" << "data/calls.db-wal";
        // No such file exists, so there is no file to compare: the match has to come from
        // resolving the folder, here sub/.. and then folder.link to data, and comparing the last
        // name.
        QTest::newRow("shm through .. and a folder link") << "sub/../folder.link/calls.db-shm" << "data/calls.db-shm";
        QTest::newRow("wal beside the link") << "db.link-wal" << "db.link-wal";
        QTest::newRow("dangling link to the wal") << "wal.link" << "data/calls.db-wal";
        QTest::newRow("settings") << "r.ini" << "r.ini";
        QTest::newRow("settings by a hard link") << "ini.hard" << "r.ini";
        QTest::newRow("settings spelled with ./") << "./sub/../r.ini" << "r.ini";
        // These two begin with the name of a protected file, so a comparison by prefix would
        // wrongly refuse them.
        QTest::newRow("neighbour with a longer name") << "data/calls.db.csv" << "";
        QTest::newRow("neighbour with a longer suffix") << "data/calls.db-walx" << "";
        QTest::newRow("same name in another folder") << "sub/calls.db" << "";
        QTest::newRow("new file") << "report.pdf" << "";
        // The folder cannot be resolved, which must count as no match; the failure is left for the
        // write itself to report.
        QTest::newRow("file in a missing folder") << "nowhere/calls.db" << "";
    }

    void protectedMatch()
    {
        QFETCH(QString, target);
        QFETCH(QString, match);
        if (!m_noLinks.isEmpty()) {
            // Without links the database is named by its own name.
            if (target.contains(QLatin1String(".link")) || match.contains(QLatin1String(".link-")))
                QSKIP(qPrintable(m_noLinks));
            // The rows left here have no link in their target but may still expect one as the
            // match: "data/calls.db" expects "db.link", which becomes "data/calls.db".
            match.replace(QStringLiteral("db.link"), QStringLiteral("data/calls.db"));
        }
        target.replace(QStringLiteral("ABS"), m_dir.path());
        ConnectionSettings settings = m_settings;
        if (!m_noLinks.isEmpty())
            settings.database = m_dir.path() + QStringLiteral("/data/calls.db");
        const QStringList files = OutputFile::protectedFiles(settings);
        const QString found = OutputFile::protectedMatch(target, files);
        if (match.isEmpty()) {
            QVERIFY2(found.isEmpty(), qPrintable(found));
        } else {
            QVERIFY2(!found.isEmpty(), qPrintable(target));
            // The entry named, or the same entry under the link's end.
            QCOMPARE(OutputFile::landingPath(found), OutputFile::landingPath(m_dir.path() + QLatin1Char('/') + match));
        }
    }

    void serverDatabaseProtectsOnlyTheSettings()
    {
        ConnectionSettings s;
        s.driver = QStringLiteral("QOCI");
        // A file of this name does exist in the current folder, so the empty list below shows that
        // the driver decides, not whether the name happens to be a file.
        s.database = QStringLiteral("r.ini"); // a net service name, no file
        QCOMPARE(OutputFile::protectedFiles(s), QStringList());
        s.sourceFile = m_dir.path() + QStringLiteral("/r.ini");
        QCOMPARE(OutputFile::protectedFiles(s), QStringList{s.sourceFile});
    }

    // A regular file is replaced whole: same permissions, nothing left beside it.
    void replacesARegularFile()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("out.csv"));
        // Longer than the new contents, so a write over the old bytes without cutting the file
        // would leave a tail and fail the comparison.
        QVERIFY(writeFile(file, "old contents that are longer than the new ones\n"));
#ifndef Q_OS_WIN
        // Not the 0644 that a new file gets under the common umask 022, so finding 0640 afterwards
        // shows that the old file's mode was carried over.
        QVERIFY(::chmod(QFile::encodeName(file).constData(), 0640) == 0);
#endif
        QString error;
        QVERIFY2(OutputFile::write(file, "new\n", &error), qPrintable(error));
        QCOMPARE(readFile(file), QByteArray("new\n"));
        QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("out.csv")});
#ifdef Q_OS_WIN
        // Bytes as given, no CR added; the new file gets its folder's access list.
        QVERIFY2(OutputFile::write(dir.filePath(QStringLiteral("new.csv")), "a\nb\n", &error), qPrintable(error));
        QCOMPARE(readFile(dir.filePath(QStringLiteral("new.csv"))), QByteArray("a\nb\n"));
#else
        QCOMPARE(modeOf(file), 0640);

        // A new file gets what the umask leaves of 0666.
        const mode_t old = ::umask(027);
        const bool ok = OutputFile::write(dir.filePath(QStringLiteral("new.csv")), "x", &error);
        ::umask(old);
        QVERIFY2(ok, qPrintable(error));
        QCOMPARE(modeOf(dir.filePath(QStringLiteral("new.csv"))), 0640);
#endif
    }

#ifdef Q_OS_WIN
    // A symbolic link is not followed: Windows follows one for anyone, and one put in a
    // folder others can write may lead to the user's own file. The link and its file stay.
    void refusesLinks()
    {
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath(QStringLiteral("real.csv")), "old"));
        const QString link = dir.filePath(QStringLiteral("link.csv"));
        const QString why = symbolicLink(QStringLiteral("real.csv"), link);
        if (!why.isEmpty())
            QSKIP(qPrintable(why));
        QString error;
        QVERIFY(!OutputFile::write(link, "one", &error));
        QVERIFY2(error.contains(QStringLiteral("«%1»").arg(link)) && error.contains(QStringLiteral("символическая ссылка")),
                 qPrintable(error));
        // The question asked without writing has to name the same link that the write refused.
        QCOMPARE(OutputFile::untrustedLink(link), link);
        QCOMPARE(typeOf(link, false), S_IFLNK_WIN);
        QCOMPARE(readFile(dir.filePath(QStringLiteral("real.csv"))), QByteArray("old"));
        // The link and its file, and no third name left from the refused write.
        QCOMPARE(entries(dir.path()).size(), 2);
    }
#else
    // A link is followed: the file it points at gets the data, the link stays a link.
    void writesThroughLinks()
    {
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath(QStringLiteral("real.csv")), "old"));
        QVERIFY(QFile::link(QStringLiteral("real.csv"), dir.filePath(QStringLiteral("link.csv"))));
        // Its end does not exist yet: the write has to create later.csv and not put a regular file
        // in place of the link.
        QVERIFY(QFile::link(QStringLiteral("later.csv"), dir.filePath(QStringLiteral("dangling.csv"))));
        QString error;
        QVERIFY2(OutputFile::write(dir.filePath(QStringLiteral("link.csv")), "one", &error), qPrintable(error));
        QVERIFY2(OutputFile::write(dir.filePath(QStringLiteral("dangling.csv")), "two", &error), qPrintable(error));
        QCOMPARE(typeOf(dir.filePath(QStringLiteral("link.csv")), false), mode_t(S_IFLNK));
        QCOMPARE(typeOf(dir.filePath(QStringLiteral("dangling.csv")), false), mode_t(S_IFLNK));
        QCOMPARE(readFile(dir.filePath(QStringLiteral("real.csv"))), QByteArray("one"));
        QCOMPARE(readFile(dir.filePath(QStringLiteral("later.csv"))), QByteArray("two"));
        // real.csv, link.csv, dangling.csv and the later.csv made by the write; a fifth name would
        // be a leftover.
        QCOMPARE(entries(dir.path()).size(), 4);
    }
#endif

    // Failures name the file as given and the system's reason, and change nothing.
    void failuresNameFileAndReason_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("errorNumber");
        // The relative targets are looked up in the folder that initTestCase() made current, where
        // "sub" is a folder and "no" does not exist.
        QTest::newRow("missing folder") << "no/such/dir/x.pdf" << NoSuchFile;
        QTest::newRow("a folder") << "sub" << IsFolder;
        QTest::newRow("empty name") << "" << NoSuchFile;
#ifndef Q_OS_WIN
        // Linux answers each write to this device with ENOSPC, which gives the full-disk error
        // without filling a disk.
        QTest::newRow("device that is full") << "/dev/full" << ENOSPC;
#endif
    }

    void failuresNameFileAndReason()
    {
        QFETCH(QString, target);
        QFETCH(int, errorNumber);
        // A missing target has type 0 here and must still have it after the failure, which shows
        // that nothing was created; a folder or device must keep its type.
        const auto before = typeOf(target);
        QString error;
        QVERIFY(!OutputFile::write(target, QByteArray(10000, 'x'), &error));
        QVERIFY2(error.contains(QStringLiteral("«%1»").arg(target)) && error.contains(reason(errorNumber)),
                 qPrintable(error));
        QCOMPARE(typeOf(target), before);
    }

    // A file its owner made read-only is not replaced, also when root runs the suite: then
    // the write is made by an ordinary user.
    void readOnlyFileIsNotReplaced()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("kept.csv"));
        QVERIFY(writeFile(file, "kept"));
#ifdef Q_OS_WIN
        // Read-only as Windows has it: the file's attribute.
        QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadUser));
        QFile probe(file);
        // Append keeps the probe from emptying the file if it does open.
        if (probe.open(QIODevice::WriteOnly | QIODevice::Append)) {
            probe.close();
            // Windows does not delete a read-only file, so the attribute is taken off again on
            // each path, or the temporary folder could not be removed.
            QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            if (WindowsAccess::underWine())
                QSKIP("Wine lets this user write a read-only file (it runs as root here)");
            QFAIL("a read-only file opens for writing");
        }
        const std::optional<QByteArray> result = writeResult(file, "new");
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
#else
        // Root passes permission checks whatever the mode says, so under root the test would prove
        // nothing without a change of user.
        uid_t user = ::geteuid();
        if (user == 0) {
            const std::vector<uid_t> ids = unusedIds(1);
            QVERIFY(!ids.empty());
            user = ids[0];
            // The folder goes to that user too: he may then create and rename files in it, and the
            // file's own mode is the one thing left that can stop the write.
            QVERIFY(chownPath(dir.path(), user) && chownPath(file, user));
        }
        QVERIFY(chmodPath(file, 0444));
        const std::optional<QByteArray> result = asUser(user, [&] { return writeResult(file, "new"); });
#endif
        QVERIFY(result);
        QVERIFY2(QString::fromUtf8(*result).contains(reason(NotPermitted)), result->constData());
        QCOMPARE(readFile(file), QByteArray("kept"));
        QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("kept.csv")});
    }

    // A write that the system stops half-way (the file size limit; no root needed) leaves
    // the folder as it was: the old file whole, no new file beside it.
    void failedWriteLeavesOnlyTheOldFile_data()
    {
        QTest::addColumn<bool>("old");
        QTest::newRow("replacing a file") << true;
        QTest::newRow("a new file") << false;
    }

    void failedWriteLeavesOnlyTheOldFile()
    {
#ifdef Q_OS_WIN
        QSKIP("a file size limit (RLIMIT_FSIZE) to stop a write half-way: Linux only");
#else
        QFETCH(bool, old);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("out.csv"));
        const QByteArray good = "a,b\r\n1,2\r\n";
        if (old)
            QVERIFY(writeFile(file, good));
        struct rlimit was;
        QVERIFY(::getrlimit(RLIMIT_FSIZE, &was) == 0);
        struct rlimit small = was;
        // Only the soft limit is lowered. An ordinary user may raise it again up to the hard
        // limit, but could not get back a hard limit once lowered. With 20000 bytes to write, the
        // limit is met after the first 4096.
        small.rlim_cur = 4096;
        // Passing the limit raises SIGXFSZ, which by default ends the process. Ignored, it leaves
        // the write to fail with EFBIG. This has to come before the limit is set.
        const auto previous = ::signal(SIGXFSZ, SIG_IGN);
        QVERIFY(::setrlimit(RLIMIT_FSIZE, &small) == 0);
        QString error;
        // The result is kept and checked later, after the limit and the signal are restored: the
        // limit covers every file this process writes, the test's own log included, and a failed
        // check returns at once.
        const bool written = OutputFile::write(file, QByteArray(20000, 'n'), &error);
        ::setrlimit(RLIMIT_FSIZE, &was);
        ::signal(SIGXFSZ, previous);
        QVERIFY(!written);
        QVERIFY2(error.contains(QStringLiteral("«%1»").arg(file)) && error.contains(reason(EFBIG)), qPrintable(error));
        QCOMPARE(entries(dir.path()), old ? QStringList{QStringLiteral("out.csv")} : QStringList());
        if (old)
            QCOMPARE(readFile(file), good);
#endif
    }

    // Two ordinary users and a shared folder: a link is followed where the system itself
    // would follow it, and another user's link in a sticky world-writable folder is refused,
    // whatever it points at.
    void linksOfOtherUsers_data()
    {
        QTest::addColumn<int>("folderMode");    // of shared/
        QTest::addColumn<QString>("folderOwner"); // root, other
        // Planted in order, so a later link can point at an earlier one. The text is what the link
        // holds; HOME in it becomes the path of the user's home.
        QTest::addColumn<QStringList>("links");   // "owner name text", planted in order in shared/
        QTest::addColumn<QString>("target");    // relative to shared/
        QTest::addColumn<QString>("refused");   // the link named in the refusal; empty when written
        QTest::addColumn<QString>("landed");    // relative to the user's home, when written

        QTest::newRow("another user's link to the user's file")
            << 01777 << "root" << QStringList{"other report.csv HOME/notes.txt"} << "report.csv" << "report.csv"
            << "";
        QTest::newRow("another user's dangling link into the user's home")
            << 01777 << "root" << QStringList{"other report.csv HOME/new.txt"} << "report.csv" << "report.csv" << "";
        QTest::newRow("another user's link to the user's folder")
            << 01777 << "root" << QStringList{"other dir HOME"} << "dir/notes.txt" << "dir" << "";
        // The first link is the user's own and may be followed; the second in the chain is not.
        // The refusal must name "theirs", so each step has to be checked, not just the name given.
        QTest::newRow("the user's link to another user's link")
            << 01777 << "root" << QStringList{"other theirs HOME/notes.txt", "user mine theirs"} << "mine" << "theirs"
            << "";
        QTest::newRow("the user's own link")
            << 01777 << "root" << QStringList{"user report.csv HOME/notes.txt"} << "report.csv" << "" << "notes.txt";
        // The system follows a link in a sticky world-writable folder when the link belongs to the
        // one who follows it or to the folder's owner; this row is the second case.
        QTest::newRow("a link of the folder's owner")
            << 01777 << "other" << QStringList{"other report.csv HOME/notes.txt"} << "report.csv" << ""
            << "notes.txt";
        QTest::newRow("another user's link, folder not sticky")
            << 0777 << "root" << QStringList{"other report.csv HOME/notes.txt"} << "report.csv" << "" << "notes.txt";
    }

    void linksOfOtherUsers()
    {
#ifdef Q_OS_WIN
        QSKIP("other users' links in a sticky folder (fs.protected_symlinks): Linux only; Windows refuses every link (refusesLinks)");
#else
        QFETCH(int, folderMode);
        QFETCH(QString, folderOwner);
        QFETCH(QStringList, links);
        QFETCH(QString, target);
        QFETCH(QString, refused);
        QFETCH(QString, landed);
        if (::geteuid() != 0)
            QSKIP("making two users and their files needs root");
        const std::vector<uid_t> ids = unusedIds(2);
        QVERIFY(ids.size() == 2);
        const uid_t user = ids[0];
        const uid_t other = ids[1];

        QTemporaryDir base;
        // QTemporaryDir makes its folder for its owner alone; the two users have to be able to
        // pass through it.
        QVERIFY(chmodPath(base.path(), 0755));
        const QString home = base.filePath(QStringLiteral("home"));
        const QString shared = base.filePath(QStringLiteral("shared"));
        QVERIFY(QDir().mkdir(home) && QDir().mkdir(shared));
        QVERIFY(writeFile(home + QStringLiteral("/notes.txt"), "notes"));
        // With 0700 the other user cannot reach notes.txt himself, so a write there through his
        // link would use rights he does not have.
        QVERIFY(chownPath(home, user) && chownPath(home + QStringLiteral("/notes.txt"), user) && chmodPath(home, 0700));
        QVERIFY(chownPath(shared, folderOwner == QLatin1String("other") ? other : 0) && chmodPath(shared, mode_t(folderMode)));
        for (QString link : links) {
            // Done before the split at blanks, so the path of the temporary folder must not
            // contain one.
            link.replace(QStringLiteral("HOME"), home);
            const QStringList parts = link.split(QLatin1Char(' '));
            const QByteArray name = QFile::encodeName(shared + QLatin1Char('/') + parts[1]);
            const QByteArray text = QFile::encodeName(parts[2]);
            const uid_t owner = parts[0] == QLatin1String("user") ? user : other;
            // The link is made in a child running as its owner, so that it belongs to him from the
            // start. symlink() gives 0 on success, and a child that could not change its user
            // gives no value, which also fails the comparison.
            QVERIFY(asUser(owner, [&] { return QByteArray::number(::symlink(text.constData(), name.constData())); })
                    == QByteArray("0"));
        }

        const QString file = shared + QLatin1Char('/') + target;
        // One child gives both answers, a line each: the result of the write, then the link that
        // untrustedLink() names, empty when there is none.
        const std::optional<QByteArray> result = asUser(user, [&] {
            return writeResult(file, "new") + '\n' + OutputFile::untrustedLink(file).toUtf8();
        });
        QVERIFY(result);
        const QStringList lines = QString::fromUtf8(*result).split(QLatin1Char('\n'));
        if (refused.isEmpty()) {
            QCOMPARE(lines.value(0), QStringLiteral("ok"));
            QCOMPARE(lines.value(1), QString());
            QCOMPARE(readFile(home + QLatin1Char('/') + landed), QByteArray("new"));
        } else {
            // For "dir/notes.txt" this is shared/dir: the link may be a folder on the way, and the
            // message names it beside the target as given.
            const QString link = shared + QLatin1Char('/') + refused;
            QVERIFY2(lines.value(0).contains(QStringLiteral("«%1»").arg(file))
                         && lines.value(0).contains(QStringLiteral("«%1»").arg(link))
                         && lines.value(0).contains(QStringLiteral("другому пользователю")),
                     qPrintable(lines.value(0)));
            QCOMPARE(lines.value(1), link);
            QCOMPARE(readFile(home + QStringLiteral("/notes.txt")), QByteArray("notes"));
            // Neither new.txt, which the dangling link leads to, nor a temporary file may have
            // been made in the home.
            QCOMPARE(entries(home), QStringList{QStringLiteral("notes.txt")});
        }
#endif
    }

    // The command refuses such a link as bad usage, before it reads the database.
    void commandRefusesAnotherUsersLink()
    {
#ifdef Q_OS_WIN
        QSKIP("other users' links in a sticky folder (fs.protected_symlinks): Linux only");
#else
        if (::geteuid() != 0)
            QSKIP("making two users and their files needs root");
        const std::vector<uid_t> ids = unusedIds(2);
        QVERIFY(ids.size() == 2);
        const uid_t user = ids[0];
        const uid_t other = ids[1];
        FixtureDb fx;
        const QString ini = fx.writeConfig();
        // The program runs as `user`, who has to be able to enter the fixture's folder and read
        // the settings and the database.
        QVERIFY(chmodPath(fx.dir(), 0755) && chmodPath(ini, 0644) && chmodPath(fx.path(), 0644));

        QTemporaryDir base;
        QVERIFY(chmodPath(base.path(), 0755));
        const QString home = base.filePath(QStringLiteral("home"));
        const QString shared = base.filePath(QStringLiteral("shared"));
        QVERIFY(QDir().mkdir(home) && QDir().mkdir(shared));
        QVERIFY(writeFile(home + QStringLiteral("/notes.txt"), "notes"));
        QVERIFY(chownPath(home, user) && chownPath(home + QStringLiteral("/notes.txt"), user) && chmodPath(home, 0700));
        QVERIFY(chmodPath(shared, 01777));
        const QString link = shared + QStringLiteral("/report.csv");
        const QByteArray name = QFile::encodeName(link);
        const QByteArray text = QFile::encodeName(home + QStringLiteral("/notes.txt"));
        QVERIFY(asUser(other, [&] { return QByteArray::number(::symlink(text.constData(), name.constData())); })
                == QByteArray("0"));

        const QString err = home + QStringLiteral("/err.txt");
        const pid_t pid = startProgram({QStringLiteral("report"), QStringLiteral("--config"), ini,
                                        QStringLiteral("--from"), QStringLiteral("01.12.2001"), QStringLiteral("--csv"),
                                        link},
                                       user, {QStringLiteral("HOME=") + home, QStringLiteral("XDG_RUNTIME_DIR=") + home},
                                       err);
        QVERIFY(pid > 0);
        int status = 0;
        QCOMPARE(::waitpid(pid, &status, 0), pid);
        const QString said = QString::fromUtf8(readFile(err));
        // A normal exit with status 2 is the answer for bad usage; a program that was never
        // started would give 127 here.
        QVERIFY2(WIFEXITED(status) && WEXITSTATUS(status) == 2, qPrintable(said));
        QVERIFY2(said.contains(link + QStringLiteral(", another user's symbolic link")), qPrintable(said));
        QCOMPARE(readFile(home + QStringLiteral("/notes.txt")), QByteArray("notes"));
#endif
    }

    // SIGTERM or SIGINT while the program writes its file: the new file beside the target is
    // removed, the old one stays whole, and the program ends by that signal.
    void signalDuringWriteLeavesNoNewFile_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::addColumn<bool>("old");
        QTest::newRow("SIGTERM, replacing a file") << int(SIGTERM) << true;
        QTest::newRow("SIGTERM, a new file") << int(SIGTERM) << false;
        QTest::newRow("SIGINT, replacing a file") << int(SIGINT) << true;
        QTest::newRow("SIGINT, a new file") << int(SIGINT) << false;
    }

    void signalDuringWriteLeavesNoNewFile()
    {
#ifdef Q_OS_WIN
        QSKIP("a slow fsync() through LD_PRELOAD, and POSIX signals: Linux only");
#else
        QFETCH(int, signalNumber);
        QFETCH(bool, old);
        FixtureDb fx;
        fx.addStandardLists();
        const QString ini = fx.writeConfig();
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("out.csv"));
        if (old)
            QVERIFY(writeFile(file, "old"));
        // Kept out of `dir`, whose entries must show just the output and the new file made beside
        // it.
        QTemporaryDir logs;
        const QString err = logs.filePath(QStringLiteral("err.txt"));
        // fsync() waits, so the new file is there when the signal comes.
        const QString asan = qEnvironmentVariable("ASAN_OPTIONS");
        // An AddressSanitizer build refuses to start when another library is loaded ahead of its
        // runtime, as LD_PRELOAD does; the added option turns that check off, and the options
        // already set stay in front of it.
        const pid_t pid = startProgram(
            {QStringLiteral("report"), QStringLiteral("--config"), ini, QStringLiteral("--from"),
             QStringLiteral("01.12.2001"), QStringLiteral("--csv"), file},
            ::geteuid(),
            {QStringLiteral("LD_PRELOAD=" ATS_SLOW_FSYNC),
             QStringLiteral("ASAN_OPTIONS=") + asan + QStringLiteral(":verify_asan_link_order=0")},
            err);
        QVERIFY(pid > 0);
        QElapsedTimer waited;
        waited.start();
        bool begun = false;
        int status = 0;
        pid_t ended = 0;
        while (!begun && ended == 0 && waited.elapsed() < 30000) {
            // The write goes first to a hidden file such as ".out.csv." plus a suffix. Seeing it
            // means that the program is between creating that file and putting it in place, the
            // moment the signal has to hit.
            for (const QString &name : entries(dir.path()))
                begun = begun || name.startsWith(QStringLiteral(".out.csv."));
            if (!begun) {
                // Without waiting, so a program that ended early stops the loop at once instead of
                // after 30 seconds.
                ended = ::waitpid(pid, &status, WNOHANG);
                QTest::qWait(10);
            }
        }
        if (!begun) {
            // A child already collected by the loop must not be signalled: its number may belong
            // to another process by now.
            if (ended == 0) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
            }
            QFAIL(qPrintable(QStringLiteral("no new file was begun: ") + QString::fromUtf8(readFile(err))));
        }
        QCOMPARE(::kill(pid, signalNumber), 0);
        QCOMPARE(::waitpid(pid, &status, 0), pid);
        // The program may clean up in a handler but must then die of the signal itself: an exit
        // with a status of its own would hide from its parent what ended it.
        QVERIFY2(WIFSIGNALED(status), qPrintable(QString::fromUtf8(readFile(err))));
        QCOMPARE(WTERMSIG(status), signalNumber);
        QCOMPARE(entries(dir.path()), old ? QStringList{QStringLiteral("out.csv")} : QStringList());
        if (old)
            QCOMPARE(readFile(file), QByteArray("old"));
#endif
    }

    // Devices and FIFOs are written in place and stay what they are.
    void devicesAndFifosStayInPlace()
    {
#ifdef Q_OS_WIN
        QString error;
        QVERIFY2(OutputFile::write(QStringLiteral("NUL"), "x", &error), qPrintable(error));
        // Windows' FIFO is a named pipe: written in place, in the pipes' own namespace.
        const QString pipeName = QStringLiteral("//./pipe/tst_outputfile-%1").arg(::GetCurrentProcessId());
        // One instance with buffers of 4096 bytes: the 200000 bytes below cannot fit, so the write
        // needs the reader thread running beside it.
        const HANDLE pipe = ::CreateNamedPipeW(native(pipeName).c_str(), PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE | PIPE_WAIT,
                                               1, 4096, 4096, 0, nullptr);
        QVERIFY(pipe != INVALID_HANDLE_VALUE);
        QByteArray got;
        std::thread reader([&] {
            // A writer may connect before this call is made; ERROR_PIPE_CONNECTED then means
            // success.
            if (!::ConnectNamedPipe(pipe, nullptr) && ::GetLastError() != ERROR_PIPE_CONNECTED)
                return;
            char buf[65536];
            DWORD n = 0;
            // When the writer closes its end, ReadFile() fails and the loop ends.
            while (::ReadFile(pipe, buf, sizeof buf, &n, nullptr) && n > 0)
                got.append(buf, int(n));
        });
        const QByteArray data(200000, 'f');
        // Asked first as the command asks, which must not take the pipe's one instance.
        QCOMPARE(OutputFile::protectedMatch(pipeName, {m_dir.path() + QStringLiteral("/r.ini")}), QString());
        QCOMPARE(OutputFile::untrustedLink(pipeName), QString());
        const bool written = OutputFile::write(pipeName, data, &error);
        if (!written) {
            // Lets the reader go when the write never connected.
            const HANDLE h = ::CreateFileW(native(pipeName).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
            if (h != INVALID_HANDLE_VALUE)
                ::CloseHandle(h);
        }
        // `got` belongs to the reader thread until this point, so it is compared after the join.
        reader.join();
        ::CloseHandle(pipe);
        QVERIFY2(written, qPrintable(error));
        QCOMPARE(got.size(), data.size());
        QCOMPARE(got, data);
#else
        QString error;
        QVERIFY2(OutputFile::write(QStringLiteral("/dev/null"), "x", &error), qPrintable(error));
        // Run as root, a write that put a new file in place of the name would turn /dev/null into
        // a regular file for the whole system.
        QCOMPARE(typeOf(QStringLiteral("/dev/null")), mode_t(S_IFCHR));
        QCOMPARE(typeOf(QStringLiteral("/dev/full")), mode_t(S_IFCHR));

        QTemporaryDir dir;
        const QString fifo = dir.filePath(QStringLiteral("fifo"));
        QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
        // The reader's copy goes to a file: a pipe back to this process would fill up.
        QTemporaryDir other;
        const QString copy = other.filePath(QStringLiteral("copy"));
        QProcess reader;
        reader.setStandardOutputFile(copy);
        // Opening a FIFO for writing waits until someone opens it for reading, so the reader is
        // started before the write.
        reader.start(QStringLiteral("cat"), {fifo});
        QVERIFY(reader.waitForStarted());
        // More than the 65536 bytes a Linux pipe holds by default, so the write has to go on as
        // the reader empties it.
        const QByteArray data(200000, 'f');
        QVERIFY2(OutputFile::write(fifo, data, &error), qPrintable(error));
        QVERIFY(reader.waitForFinished(30000));
        QCOMPARE(readFile(copy), data);
        QCOMPARE(typeOf(fifo, false), mode_t(S_IFIFO));
        QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("fifo")});
#endif
    }

    // A non-blocking pipe that is full is waited on, not taken for a failure.
    void fullNonBlockingPipeIsWaitedOn()
    {
#ifdef Q_OS_WIN
        QSKIP("a non-blocking pipe (O_NONBLOCK): Linux only");
#else
        int fds[2];
        QVERIFY(::pipe2(fds, O_NONBLOCK | O_CLOEXEC) == 0);
        // A non-blocking write of up to 4096 bytes, PIPE_BUF on Linux, goes in whole or not at
        // all, so counting blocks gives the exact number of bytes in the pipe.
        const QByteArray block(4096, 'p');
        qint64 filled = 0;
        while (::write(fds[1], block.constData(), size_t(block.size())) > 0)
            filled += block.size();
        QCOMPARE(errno, EAGAIN);
        const QByteArray data(300000, 'd');
        QByteArray got;
        std::thread drain([&] {
            char buf[65536];
            // The reading end is non-blocking too, so each read waits in poll() first. The 30
            // seconds keep a stuck writer from holding this thread for ever.
            pollfd r = {fds[0], POLLIN, 0};
            while (::poll(&r, 1, 30000) > 0) {
                const ssize_t n = ::read(fds[0], buf, sizeof buf);
                if (n <= 0)
                    break;
                got.append(buf, int(n));
            }
        });
        int e = 0;
        // Closing the writing end before the join gives the thread its end of file; in the other
        // order it would sit out its timeout.
        const bool ok = OutputFile::writeAll(fds[1], data, &e);
        ::close(fds[1]);
        drain.join();
        ::close(fds[0]);
        QVERIFY2(ok, qPrintable(reason(e)));
        // The filling comes first, then the data: with a pipe of 65536 bytes that is 65536 +
        // 300000 = 365536 bytes, none lost or written twice.
        QCOMPARE(got.size(), filled + data.size());
        QCOMPARE(got.right(data.size()), data);
#endif
    }

    // On a full file system the write fails and the file that was there is untouched.
    void fullFileSystemKeepsTheOldFile()
    {
        SmallTmpfs fs;
        if (!fs.unavailable().isEmpty())
            QSKIP(qPrintable(fs.unavailable()));
        const QString file = fs.path() + QStringLiteral("/good.csv");
        const QByteArray good = "a,b\r\n1,2\r\n";
        // Written while there is still room; fill() then takes what is left.
        QVERIFY(writeFile(file, good));
        QVERIFY(fs.fill());
        QString error;
        QVERIFY(!OutputFile::write(file, QByteArray(20000, 'n'), &error));
        QVERIFY2(error.contains(QStringLiteral("«%1»").arg(file)) && error.contains(reason(ENOSPC)), qPrintable(error));
        QCOMPARE(readFile(file), good);
        QVERIFY(!OutputFile::write(fs.path() + QStringLiteral("/new.pdf"), QByteArray(20000, 'n'), &error));
        // "filler" is what fill() left. No new.pdf and no temporary file may remain from either
        // failed write.
        QCOMPARE(entries(fs.path()), QStringList({QStringLiteral("filler"), QStringLiteral("good.csv")}));
    }
};

QTEST_GUILESS_MAIN(tst_OutputFile)
#include "tst_outputfile.moc"
