// SPDX-License-Identifier: GPL-3.0-or-later
// The small system interfaces, where the program meets them: the POSIX side on Linux, the
// Windows side on Windows, each with the system's own fixtures.
#include "data/LocalPath.h"
#include "data/platform/AtomicReplace.h"
#include "data/platform/EndRequest.h"
#include "data/platform/FileIdentity.h"
#include "data/platform/OthersAccess.h"
#include "data/platform/OwnFile.h"
#include "data/platform/SharedLibrary.h"
#include "data/platform/StandardStreams.h"
#include "data/platform/SystemError.h"
#include "data/platform/UserFolders.h"
#include "data/platform/WakeEvent.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QScopeGuard>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include "../common/SystemFixtures.h"

#ifdef Q_OS_WIN
#include "WindowsAccess.h"

#include <QDir>

#include <io.h>
#include <windows.h>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

// Creates the file or empties an existing one. The result is true when the file opened and the
// write took every byte, so empty contents count as success: 0 written equals a size of 0. The
// file is closed on return, so the next step of a test finds the contents in place.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Gives a marker text when the file does not open, so that a missing file differs from an empty
// one and a failed comparison shows which it was.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

#ifdef Q_OS_WIN
using WindowsAccess::native;
using WindowsAccess::underWine;

// The system's error numbers the tests expect, named as on POSIX.
constexpr int noSuchFile = ERROR_FILE_NOT_FOUND;
#else
// The error code atomicReplaceFails expects for a name that is not there. The constant has one
// name on both systems, so the checks that use it need no #ifdef.
constexpr int noSuchFile = ENOENT;

// A marker the end-request handler writes into a pipe: async-signal-safe.
int g_marker = -1;
// Runs inside a signal handler, so it does nothing beyond one write(). The byte's value does not
// matter: the parent counts what it reads, 1 when the clean-up ran and 0 when it did not.
void markCleanUp()
{
    const char c = 'x';
    // The result is taken but not used: a handler has no way to report a failed write, and the
    // parent would notice the missing byte.
    [[maybe_unused]] const ssize_t n = ::write(g_marker, &c, 1);
}

// Runs `child` in a forked process; its wait status.
template <typename F>
int inChild(F child)
{
    // The child is a copy of the test process, so what it does to signals, descriptors and
    // g_marker does not touch the parent.
    const pid_t pid = ::fork();
    if (pid == 0) {
        // If this returns, the child leaves with _exit(0), which runs no exit handlers and flushes
        // no stdio buffers copied from the parent. A child that a signal ends does not get that
        // far, and the wait status tells the two apart.
        child();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // The raw status, not an exit code: callers take it apart with WIFEXITED, WEXITSTATUS,
    // WIFSIGNALED and WTERMSIG.
    return status;
}
#endif

} // namespace

// Qt Test calls each private slot as a test, and runs a slot that has a partner ending in _data
// once for each row of it. The tests share no fixture object: a test that needs files makes its
// own temporary folder, which goes away with it.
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
    void ownFile_data();
    void ownFile();
    void nameParts_data();
    void nameParts();
};

// Gives one file several names, then checks that FileIdentity follows the file and not the name:
// equal through every name of it, different for a neighbour, for the folder and for a file put in
// place of one of the names.
void tst_Platform::fileIdentity()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString hard = dir.filePath(QStringLiteral("hard"));
    const QString soft = dir.filePath(QStringLiteral("soft"));
    QString noLink; // why there is no symbolic link
    // A neighbour whose name is the beginning of the tested file's name. It must come out as a
    // different file further down.
    QVERIFY(writeFile(dir.filePath(QStringLiteral("db")), "other"));
#ifdef Q_OS_WIN
    // A name no ANSI code page holds, as the program holds it: in UTF-16.
    const QString file = dir.filePath(QStringLiteral("db-база-\u65e5.sqlite"));
    QVERIFY(writeFile(file, ""));
    QVERIFY2(::CreateHardLinkW(native(hard).c_str(), native(file).c_str(), nullptr),
             qPrintable(SystemError::text(SystemError::last())));
    // An empty result means the link was made; otherwise it is the reason, which turns off the
    // checks through the link and is reported at the end.
    noLink = symbolicLink(file, soft);
#else
    // A name of bytes that are no UTF-8, as the program holds it.
    const QString file = LocalPath::fromBytes(QFile::encodeName(dir.path()) + "/db\xff.sqlite");
    // Opened by the system call with the bytes from LocalPath, so that the byte 0xff reaches the
    // file system as it is.
    const int fd = ::open(LocalPath::toBytes(file).constData(), O_WRONLY | O_CREAT, 0600);
    QVERIFY(fd >= 0);
    ::close(fd);
    QCOMPARE(::link(LocalPath::toBytes(file).constData(), QFile::encodeName(hard).constData()), 0);
    QCOMPARE(::symlink(LocalPath::toBytes(file).constData(), QFile::encodeName(soft).constData()), 0);
#endif

    // The reference for the comparisons below. It has to be known first, because an unknown
    // identity equals nothing.
    const FileIdentity id = FileIdentity::of(file);
    QVERIFY(id.known);
    QCOMPARE(FileIdentity::of(hard), id);
    if (noLink.isEmpty())
        QCOMPARE(FileIdentity::of(soft), id);
    // The same file by a path spelled differently: the identity must not come from comparing path
    // texts.
    QCOMPARE(FileIdentity::of(dir.path() + QStringLiteral("/./hard")), id);
    QVERIFY(FileIdentity::of(dir.filePath(QStringLiteral("db"))) != id);
    QVERIFY(FileIdentity::of(dir.path()) != id);
    // Another file renamed over the name is another file.
    const QString fresh = dir.filePath(QStringLiteral("new"));
    QVERIFY(writeFile(fresh, "new"));
#ifdef Q_OS_WIN
    QVERIFY(::MoveFileExW(native(fresh).c_str(), native(hard).c_str(), MOVEFILE_REPLACE_EXISTING));
#else
    // The name "hard" now leads to the new file. The first file lives on under its own name, so
    // `id` still describes something that exists.
    QCOMPARE(::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(hard).constData()), 0);
#endif
    QVERIFY(FileIdentity::of(hard) != id);
    // An unknown identity would pass the inequality above as well, so this check shows that the
    // new file was really identified.
    QVERIFY(FileIdentity::of(hard).known);
    // The symbolic link leads to the first file's own name, which was not replaced, so it still
    // gives the old identity.
    if (noLink.isEmpty())
        QCOMPARE(FileIdentity::of(soft), id);
    // Nothing there: unknown, and unknown equals nothing, not even itself.
    const FileIdentity none = FileIdentity::of(dir.filePath(QStringLiteral("missing")));
    QVERIFY(!none.known);
    QVERIFY(none != none);
    QVERIFY(!FileIdentity::of(QString()).known);
#ifndef Q_OS_WIN
    ::unlink(LocalPath::toBytes(file).constData()); // QTemporaryDir cannot name it
#endif
    // The skip comes last, so that a system without symbolic links still runs every other check.
    // On POSIX `noLink` stays empty, since a failed symlink() fails the test itself.
    if (!noLink.isEmpty())
        QSKIP(qPrintable(QStringLiteral("not through a symbolic link: ") + noLink));
}

// ofRegular() must give a regular file's descriptor the same identity as its path, and an unknown
// one for a pipe, a folder, the null device and a closed descriptor.
void tst_Platform::fileIdentityOfDescriptor()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("out.csv"));
    QVERIFY(writeFile(file, "a;b\n"));
    int fds[2];
#ifdef Q_OS_WIN
    const int fd = ::_wopen(native(file).c_str(), _O_RDONLY | _O_BINARY);
    QVERIFY(fd >= 0);
    QCOMPARE(FileIdentity::ofRegular(fd), FileIdentity::of(file));
    ::_close(fd);
    QCOMPARE(::_pipe(fds, 256, _O_BINARY), 0);
    QVERIFY(!FileIdentity::ofRegular(fds[1]).known);
    ::_close(fds[0]);
    ::_close(fds[1]);
    // A folder opens only as a handle; the C runtime gives it a descriptor.
    const HANDLE h = ::CreateFileW(native(dir.path()).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    QVERIFY(h != INVALID_HANDLE_VALUE);
    // From here the descriptor owns the handle: closing the descriptor closes both, so there is no
    // CloseHandle().
    const int folder = ::_open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDONLY);
    QVERIFY(folder >= 0);
    QVERIFY(!FileIdentity::ofRegular(folder).known);
    ::_close(folder);
    // The console, or the null device when there is none.
    const int nul = ::_open("NUL", _O_WRONLY);
    QVERIFY(nul >= 0);
    QVERIFY(!FileIdentity::ofRegular(nul).known);
    ::_close(nul);
#else
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY);
    QVERIFY(fd >= 0);
    QCOMPARE(FileIdentity::ofRegular(fd), FileIdentity::of(file));
    ::close(fd);
    QCOMPARE(::pipe(fds), 0);
    // A pipe has a descriptor like a file but is no regular file, so there is no identity to
    // compare an output file with.
    QVERIFY(!FileIdentity::ofRegular(fds[1]).known);
    ::close(fds[0]);
    ::close(fds[1]);
    const int folder = ::open(QFile::encodeName(dir.path()).constData(), O_RDONLY | O_DIRECTORY);
    QVERIFY(!FileIdentity::ofRegular(folder).known);
    ::close(folder);
#endif
    // Descriptor numbers are reused, so this stands after the folder's descriptor is closed again
    // too: the number names nothing at this point.
    QVERIFY(!FileIdentity::ofRegular(fds[1]).known); // closed now
}

// Follows the order a caller uses: write a fresh file beside the target, flush it to disk, then
// put it in the target's place. Flushing first means the target's name does not come to lead to
// contents that are still unwritten.
void tst_Platform::atomicReplace()
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("отчёт.csv"));
    // In the same folder as the target, hence on the same file system, where a rename can swap the
    // name in one step.
    const QString fresh = dir.filePath(QStringLiteral(".отчёт.csv.1"));
    QVERIFY(writeFile(target, "old"));
#ifndef Q_OS_WIN
    // A reader that has the old file open keeps reading the old file. (Windows refuses to
    // replace a file open elsewhere: see atomicReplaceFails.)
    QFile reader(target);
    QVERIFY(reader.open(QIODevice::ReadOnly));
#endif
    QVERIFY(writeFile(fresh, "new contents"));
    int e = 0;
    QVERIFY(AtomicReplace::flushToDisk(fresh, &e));
    QVERIFY(AtomicReplace::replace(fresh, target, &e));
    // Success leaves the error variable as it was: 0 from its initialisation, through both calls.
    QCOMPARE(e, 0);
    QCOMPARE(readFile(target), QByteArray("new contents"));
    // The file was moved and not copied, so its first name is gone.
    QVERIFY(!QFile::exists(fresh));
#ifndef Q_OS_WIN
    // The open descriptor holds on to the replaced file, although the name already leads to the
    // new one.
    QCOMPARE(reader.readAll(), QByteArray("old"));
#endif
    // A target not there yet is made.
    const QString second = dir.filePath(QStringLiteral("second.csv"));
    // The fresh name became free with the first replacement, so the file is written anew for the
    // second.
    QVERIFY(writeFile(fresh, "2"));
    QVERIFY(AtomicReplace::replace(fresh, second, &e));
    QCOMPARE(readFile(second), QByteArray("2"));
}

// Each failing call must return false, give the system's error code and leave the files involved
// as they were.
void tst_Platform::atomicReplaceFails()
{
    QTemporaryDir dir;
    const QString fresh = dir.filePath(QStringLiteral("new"));
    QVERIFY(writeFile(fresh, "kept"));
    // A folder with something in it is not replaced; the new file stays for the caller.
    const QString folder = dir.filePath(QStringLiteral("folder"));
    // The folder inside makes the target not empty, so that no system can take it for an empty
    // folder and replace it.
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/inside")));
    int e = 0;
    QVERIFY(!AtomicReplace::replace(fresh, folder, &e));
#ifdef Q_OS_WIN
    QCOMPARE(e, int(ERROR_ACCESS_DENIED));
#else
    // Systems differ in which of these they report for a file renamed over a folder with contents,
    // so each of them is accepted.
    QVERIFY(e == EISDIR || e == ENOTEMPTY || e == EEXIST);
#endif
    QCOMPARE(readFile(fresh), QByteArray("kept"));
    // Cleared before each call, so that a code left from the call before cannot pass for this
    // one's.
    e = 0;
    QVERIFY(!AtomicReplace::replace(dir.filePath(QStringLiteral("missing")), dir.filePath(QStringLiteral("t")), &e));
    QCOMPARE(e, noSuchFile);
    e = 0;
    QVERIFY(!AtomicReplace::flushToDisk(dir.filePath(QStringLiteral("missing")), &e));
    QCOMPARE(e, noSuchFile);
#ifdef Q_OS_WIN
    // The target's folder is not there.
    e = 0;
    // Windows tells a missing folder on the way from a missing file at the end, so the code
    // expected here is not noSuchFile.
    QVERIFY(!AtomicReplace::replace(fresh, dir.filePath(QStringLiteral("gone/t.csv")), &e));
    QCOMPARE(e, int(ERROR_PATH_NOT_FOUND));
    QCOMPARE(readFile(fresh), QByteArray("kept"));
    // The target held open by someone who lets nobody delete it: the old file stays whole.
    const QString target = dir.filePath(QStringLiteral("held.csv"));
    QVERIFY(writeFile(target, "old"));
    // The share mode leaves out FILE_SHARE_DELETE, and that is what stops others from replacing
    // the file while this handle is open.
    const HANDLE held = ::CreateFileW(native(target).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    QVERIFY(held != INVALID_HANDLE_VALUE);
    e = 0;
    // The result is kept and the handle closed before anything is checked: a failing check returns
    // from the test at once and would leave the file held, and the temporary folder could not be
    // removed.
    const bool replaced = AtomicReplace::replace(fresh, target, &e);
    ::CloseHandle(held);
    QVERIFY(!replaced);
    QVERIFY2(e == ERROR_ACCESS_DENIED || e == ERROR_SHARING_VIOLATION, qPrintable(SystemError::text(e)));
    QCOMPARE(readFile(target), QByteArray("old"));
    QCOMPARE(readFile(fresh), QByteArray("kept"));
#endif
}

// Each row sets one XDG variable, or none, and names the folder that must come back. On POSIX an
// absolute value is used as it is, while an unset or relative one gives the default under the home
// folder: "conf" leads to "~/.config".
void tst_Platform::userFolders_data()
{
    QTest::addColumn<QByteArray>("variable");
    QTest::addColumn<QString>("value");    // "" unsets it
    QTest::addColumn<QString>("expected"); // "~" is the home folder

#ifdef Q_OS_WIN
    // The system's own folders, which it hands the environment too: the settings roam with
    // the user, the data and the state stay on this computer. XDG's variables mean nothing.
    const QString roaming = QDir::fromNativeSeparators(qEnvironmentVariable("APPDATA"));
    const QString local = QDir::fromNativeSeparators(qEnvironmentVariable("LOCALAPPDATA"));
    const QString abs = QStringLiteral("C:/srv/xdg/конфиг");
    QTest::newRow("settings") << QByteArray("XDG_CONFIG_HOME") << QString() << roaming;
    QTest::newRow("settings, XDG set") << QByteArray("XDG_CONFIG_HOME") << abs << roaming;
    QTest::newRow("data") << QByteArray("XDG_DATA_HOME") << QString() << local;
    QTest::newRow("data, XDG set") << QByteArray("XDG_DATA_HOME") << abs << local;
    QTest::newRow("state") << QByteArray("XDG_STATE_HOME") << QString() << local;
    QTest::newRow("state, XDG set") << QByteArray("XDG_STATE_HOME") << abs << local;
#else
    // Not all ASCII, so the value's way through the environment and back is tested too. Nothing in
    // the test creates this folder.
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
#endif
}

// Runs one row with a temporary home folder and a cleared set of XDG variables, so that the
// settings of whoever runs the tests have no effect.
void tst_Platform::userFolders()
{
    QFETCH(QByteArray, variable);
    QFETCH(QString, value);
    QFETCH(QString, expected);
    QTemporaryDir home;
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(home.path()));
    // All three are cleared, not just the row's own, so nothing set outside or left by an earlier
    // row can leak in.
    for (const char *v : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"})
        qunsetenv(v);
    if (!value.isEmpty())
        qputenv(variable.constData(), value.toUtf8());
    // The variable's name also picks the function under test. The rows use three names, so the
    // last branch stands for XDG_STATE_HOME.
    const QString got = variable == "XDG_CONFIG_HOME" ? UserFolders::settings()
                        : variable == "XDG_DATA_HOME" ? UserFolders::data()
                                                      : UserFolders::state();
    // The environment is put back before the checks, because a failing check returns at once and
    // would leave later tests with a home folder that is gone.
    qunsetenv(variable.constData());
    qputenv("HOME", oldHome);
    // With a home of /tmp/x, "~/.config" becomes "/tmp/x/.config". The absolute POSIX rows hold no
    // "~" and stay as they are.
    expected.replace(QLatin1Char('~'), home.path());
    QVERIFY(LocalPath::isAbsolute(expected));
    QCOMPARE(got, expected);
}

void tst_Platform::othersAccess_data()
{
#ifdef Q_OS_WIN
    // The file's whole list, as SDDL entries after those of this user, SYSTEM and the
    // Administrators.
    QTest::addColumn<QString>("entries");
    QTest::addColumn<bool>("read");
    QTest::addColumn<bool>("write");
    QTest::newRow("owner only") << "" << false << false;
    // Creator Owner is a placeholder that is filled in when a new object inherits the entry. On
    // the file itself it grants nobody anything.
    QTest::newRow("creator owner") << "(A;;FA;;;CO)" << false << false;
    QTest::newRow("Everyone reads") << "(A;;FR;;;WD)" << true << false;
    QTest::newRow("Users read") << "(A;;FR;;;BU)" << true << false;
    QTest::newRow("Authenticated Users, generic read") << "(A;;GR;;;AU)" << true << false;
    QTest::newRow("Everyone writes") << "(A;;FW;;;WD)" << false << true;
    QTest::newRow("Users append") << "(A;;0x4;;;BU)" << false << true;
    // WD stands in the rights field here, where it means changing the access list; in the last
    // field of other rows it means Everyone. It counts as write access, since whoever may change
    // the list can grant themselves the rest.
    QTest::newRow("Users change the list") << "(A;;WD;;;BU)" << false << true;
    QTest::newRow("Users, full control") << "(A;;FA;;;BU)" << true << true;
    QTest::newRow("Everyone, generic all") << "(A;;GA;;;WD)" << true << true;
    QTest::newRow("Everyone reads attributes only") << "(A;;0x80;;;WD)" << false << false;
    // An entry that denies gives nobody access, so neither answer may become true.
    QTest::newRow("denied to Everyone") << "(D;;FA;;;WD)" << false << false;
    // A file without any list is open to everybody, unlike one whose list is empty.
    QTest::newRow("no list") << "NO_ACCESS_CONTROL" << true << true;
#else
    // The group and all others count alike: 0640 lets the group read and 0604 everybody else, and
    // both rows expect read without write. The owner's own bits play no part.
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
#endif
}

// Gives a file the row's permissions by the system's own means, then asks OthersAccess who besides
// the owner may read or write it.
void tst_Platform::othersAccess()
{
    QFETCH(bool, read);
    QFETCH(bool, write);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("ats-report.ini"));
    QVERIFY(writeFile(file, "[database]\n"));
#ifdef Q_OS_WIN
    QFETCH(QString, entries);
    // The marker stands for the whole list. Otherwise the row's entries follow three fixed ones:
    // "(A;;FR;;;WD)" gives a list of this user, SYSTEM, the Administrators and then Everyone
    // reading. The P keeps the temporary folder's own entries from being inherited, which would
    // add access the row does not name.
    const QString sddl = entries == QLatin1String("NO_ACCESS_CONTROL")
                             ? QStringLiteral("D:NO_ACCESS_CONTROL")
                             : QStringLiteral("D:P(A;;FA;;;%1)(A;;FA;;;SY)(A;;FA;;;BA)").arg(WindowsAccess::userSid())
                                   + entries;
    const DWORD e = WindowsAccess::setAccessList(file, sddl);
    QVERIFY2(e == ERROR_SUCCESS, qPrintable(SystemError::text(int(e))));
    // Wine keeps of a list what its Unix permission bits can hold.
    const bool kept = entries.startsWith(QLatin1Char('('))
                          ? WindowsAccess::kept(file, entries)
                          : entries.isEmpty() || WindowsAccess::accessList(file).contains(entries);
    // A list that Wine changed no longer tests the row. On Windows itself there is no skip, so a
    // difference there shows as a failure.
    if (underWine() && !kept)
        QSKIP(qPrintable(QStringLiteral("Wine did not keep the access list: ") + WindowsAccess::accessList(file)));
#else
    QFETCH(int, mode);
    // Set by chmod() after the file is made, because the mode given at creation would be cut by
    // the process's umask.
    QCOMPARE(::chmod(QFile::encodeName(file).constData(), mode_t(mode)), 0);
#endif
    const OthersAccess a = OthersAccess::of(file);
    QCOMPARE(a.read, read);
    QCOMPARE(a.write, write);
    // A file that is not there is reported as open to nobody, not as an error.
    const OthersAccess none = OthersAccess::of(dir.filePath(QStringLiteral("missing")));
    QVERIFY(!none.read && !none.write);
}

// Covers three ways to a library: loadedFunction() looks in what the process has loaded,
// keptFunction() loads the library itself, and loads() tries a library and gives the reason when
// it fails.
void tst_Platform::sharedLibrary()
{
#ifdef Q_OS_WIN
    // Only what is loaded already: kernel32 is, the ODBC driver manager is not.
    QVERIFY(SharedLibrary::loadedFunction({"not-there.dll", "kernel32.dll"}, "GetTickCount"));
    QVERIFY(!SharedLibrary::loadedFunction({"odbc32.dll"}, "SQLCancel"));
    QVERIFY(!SharedLibrary::loadedFunction({"kernel32.dll"}, "no_such_function_here"));
    // This loads the driver manager that the check above needs to be absent, so the two cannot
    // change places.
    QVERIFY(SharedLibrary::keptFunction("odbc32.dll", "SQLCancel"));
    QVERIFY(!SharedLibrary::keptFunction("not-there.dll", "f"));
    const QString notLibrary = QStringLiteral("qsqlfake.dll");
    const QString goodLibrary = QStringLiteral("odbc32.dll");
#else
    // Only what is loaded already: the C library is, unixODBC's driver manager is not.
    QVERIFY(SharedLibrary::loadedFunction({"libnot-there.so.9", "libc.so.6"}, "strlen"));
    QVERIFY(!SharedLibrary::loadedFunction({"libodbc.so.2"}, "SQLCancel"));
    QVERIFY(!SharedLibrary::loadedFunction({"libc.so.6"}, "no_such_function_here"));
    QVERIFY(SharedLibrary::keptFunction("libodbcinst.so.2", "SQLGetPrivateProfileString"));
    QVERIFY(!SharedLibrary::keptFunction("libnot-there.so.9", "f"));
    const QString notLibrary = QStringLiteral("qsqlfake.so");
    const QString goodLibrary = QStringLiteral("libodbcinst.so.2");
#endif

    QTemporaryDir dir;
    // The name looks like a library's but the contents are plain text, so the loader finds the
    // file and refuses it.
    QVERIFY(writeFile(dir.filePath(notLibrary), "not a library file"));
    QString reason;
    QVERIFY(!SharedLibrary::loads(dir.filePath(notLibrary), &reason));
    QVERIFY2(reason.contains(notLibrary), qPrintable(reason));
    // A plugin that needs a library the loader does not find: the reason names that one.
    reason.clear();
    QVERIFY(!SharedLibrary::loads(QStringLiteral(ATS_UNLOADABLE_PLUGIN), &reason));
    // The name ends at the dot, so the check holds whichever extension the system gives its
    // libraries.
    QVERIFY2(reason.contains(QLatin1String("libatsabsent.")), qPrintable(reason));
    reason.clear();
    // A bare name, found by the loader's own search. The reason was cleared before, so the next
    // check shows that success writes none.
    QVERIFY(SharedLibrary::loads(goodLibrary, &reason));
    QVERIFY(reason.isEmpty());
}

// Checks that set() called on one thread runs the callback in the event loop of another, whether
// it comes before the loop starts or while it waits.
void tst_Platform::wakeEventFromAnotherThread()
{
    int argc = 1;
    char name[] = "tst_platform";
    char *argv[] = {name, nullptr};
    // An event loop needs an application object, and main() makes none. QCoreApplication keeps
    // referring to argc and argv, so they are locals that live as long as it does.
    QCoreApplication app(argc, argv);
    for (const bool early : {true, false}) {
        QEventLoop loop;
        WakeEvent wake;
        QVERIFY(wake.isValid());
        int runs = 0;
        // Leaves the loop with 1, while the timer below leaves it with 2, so exec()'s result tells
        // a wake-up from ten seconds without one.
        wake.onSet(&loop, [&] {
            ++runs;
            loop.exit(1);
        });
        // Set before the loop runs, or while it does: either way the loop wakes.
        std::thread other([&wake, early] {
            if (!early)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            // Set twice in a row: the two may merge into one wake-up, which is why the count at
            // the end is checked for at least 1 and not for 2.
            wake.set();
            wake.set();
        });
        // Joined before the loop starts, so in this round both calls of set() are certain to come
        // first.
        if (early)
            other.join();
        QTimer::singleShot(10000, &loop, [&loop] { loop.exit(2); });
        QCOMPARE(loop.exec(), 1);
        // The thread uses `wake` by reference, so it has to end before the round does and destroys
        // the event.
        if (!early)
            other.join();
        QVERIFY(runs >= 1);
    }
}

// The clean-up given to EndRequest must run when the process is asked to end, and the process must
// then end as it would have without it. A process that was started ignoring the request must go on
// ignoring it.
void tst_Platform::endRequestCleansUpThenEnds()
{
#ifdef Q_OS_WIN
    // Ctrl+Break reaches the processes of a group on this console: the child, started as
    // a group of its own, is this program again (see main).
    ::AllocConsole(); // none when run without one; fails harmlessly when there is one
    QTemporaryDir dir;
    const QString marker = dir.filePath(QStringLiteral("cleaned"));
    const QString ready = dir.filePath(QStringLiteral("ready"));
    ::SetEnvironmentVariableW(L"ATS_TST_PLATFORM_END_CHILD", native(dir.path()).c_str());
    wchar_t self[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    // Quoted, since the path may hold spaces. It is a string of its own because CreateProcessW may
    // write into the command line it is given.
    std::wstring command = std::wstring(L"\"") + self + L"\"";
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    const bool started = ::CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, CREATE_NEW_PROCESS_GROUP,
                                          nullptr, nullptr, &si, &pi);
    ::SetEnvironmentVariableW(L"ATS_TST_PLATFORM_END_CHILD", nullptr);
    // Checked after the variable is removed again, so that a failure here does not leave it set
    // for this process.
    QVERIFY(started);
    // Ends the child on every way out of the test, early returns included. When the child has
    // already ended, the call has no effect on its exit code.
    const auto closeChild = qScopeGuard([&pi] {
        ::TerminateProcess(pi.hProcess, 9);
        ::CloseHandle(pi.hThread);
        ::CloseHandle(pi.hProcess);
    });
    // Ctrl+Break sent before the child has installed its clean-up would end it without the marker,
    // so the test waits for the child's sign.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(ready), 20000);
    // A new process group takes its first process's id as its own, so the child's id names the
    // group, and this process is not in it.
    if (!::GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, pi.dwProcessId)) {
        const QString why = SystemError::text(SystemError::last());
        if (underWine())
            QSKIP(qPrintable(QStringLiteral("Wine sends no Ctrl+Break to a process group: ") + why));
        QFAIL(qPrintable(why));
    }
    // Shorter than the 30 seconds the child sleeps after its sign, so a child that ends within
    // this time did not end by running out its sleep.
    const DWORD waited = ::WaitForSingleObject(pi.hProcess, 20000);
    if (waited == WAIT_TIMEOUT && underWine())
        QSKIP("Wine did not deliver Ctrl+Break to the child's group");
    QCOMPARE(waited, DWORD(WAIT_OBJECT_0));
    DWORD status = 0;
    QVERIFY(::GetExitCodeProcess(pi.hProcess, &status));
    // Ended as Ctrl+Break ends a process, after the clean-up.
    QCOMPARE(status, DWORD(STATUS_CONTROL_C_EXIT));
    QVERIFY(QFileInfo::exists(marker));
#else
    // Four rounds, each signal both at its default and ignored, with a new pipe and a new child
    // each time.
    for (const int signalNumber : {SIGTERM, SIGINT}) {
        for (const bool ignored : {false, true}) {
            int fds[2];
            QCOMPARE(::pipe(fds), 0);
            const int status = inChild([&] {
                // As the program starts, not with Qt Test's own handlers.
                std::signal(SIGTERM, SIG_DFL);
                // Both signals go back to the default, and the ignored one is set after that. The
                // handler is installed last, so it finds the state a program inherits when it
                // starts.
                std::signal(SIGINT, SIG_DFL);
                if (ignored)
                    std::signal(signalNumber, SIG_IGN);
                // Set in the child, before a signal can reach the handler; the parent's own copy
                // stays -1.
                g_marker = fds[1];
                EndRequest::cleanUpFirst(markCleanUp);
                ::raise(signalNumber);
            });
            ::close(fds[1]);
            // The parent has closed its writing end and the child's went with the child, so the
            // read does not wait for ever: it gives the marker byte or, with nothing written, 0
            // for the end of the pipe.
            char c = 0;
            const ssize_t n = ::read(fds[0], &c, 1);
            ::close(fds[0]);
            if (ignored) {
                // Started ignoring it: still ignored, nothing cleaned up, the child ends normally.
                QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
                QCOMPARE(n, ssize_t(0));
            } else {
                // Ended by the signal itself and not by an exit code, so whoever started the
                // program sees why it ended.
                QVERIFY(WIFSIGNALED(status));
                QCOMPARE(WTERMSIG(status), signalNumber);
                QCOMPARE(n, ssize_t(1));
            }
        }
    }
#endif
}

// A program started with standard output closed would give its number to the next file it opens,
// and anything printed would land in that file. holdClosed() must keep the number taken and still
// let writes to it fail.
void tst_Platform::heldStandardStreamsStayClosedToFiles()
{
    QTemporaryDir dir;
#ifdef Q_OS_WIN
    // In this process, standard output put back afterwards: Windows has no fork.
    const QString file = dir.filePath(QStringLiteral("db"));
    // A second descriptor for the same output, from which number 1 is restored below.
    const int saved = ::_dup(1);
    QVERIFY(saved >= 0);
    ::_close(1);
    StandardStreams::holdClosed();
    const int fd = ::_wopen(native(file).c_str(), _O_WRONLY | _O_CREAT | _O_BINARY, _S_IREAD | _S_IWRITE);
    // The next file opened does not take standard output's place, and a write to it fails.
    const bool apart = fd > 2;
    // The results are kept and checked after standard output is back, since Qt Test may need it to
    // report a failure.
    const bool writeFails = ::_write(1, "x", 1) < 0;
    if (fd >= 0)
        ::_close(fd);
    ::_dup2(saved, 1);
    ::_close(saved);
    QVERIFY(apart);
    QVERIFY(writeFails);
    QCOMPARE(QFileInfo(file).size(), 0);
#else
    const QByteArray file = QFile::encodeName(dir.filePath(QStringLiteral("db")));
    // Standard output is closed in the child alone, and the child's exit code carries the result:
    // 0 when both conditions held, 1 otherwise.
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
    // The stray byte did not end up in the file either.
    QVERIFY(QFileInfo(QString::fromUtf8(file)).size() == 0);
#endif
}

// `read` says whether the contents come back, `replaceable` whether a new file may be put in this
// place. They differ for a missing file, which has nothing to read but may be made, and for one
// that is too large.
void tst_Platform::ownFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("read");
    QTest::addColumn<bool>("replaceable");
    QTest::newRow("own file") << "own" << true << true;
    QTest::newRow("missing") << "missing" << false << true;
    // A file over the limit gives nothing at all, not its beginning.
    QTest::newRow("larger than asked") << "large" << false << true;
    // Refused although it leads to a file of the user's own: what counts is the link and not where
    // it leads.
    QTest::newRow("link to an own file") << "link" << false << false;
    QTest::newRow("fifo") << "fifo" << false << false;
    QTest::newRow("folder") << "folder" << false << false;
    QTest::newRow("in a missing folder") << "no folder" << false << false;
    QTest::newRow("another's file") << "foreign" << false << false;
}

// Puts the row's kind of thing at a path, then asks OwnFile both questions about it.
void tst_Platform::ownFile()
{
    QFETCH(QString, kind);
    QFETCH(bool, read);
    QFETCH(bool, replaceable);
#ifndef Q_OS_WIN
    if (kind == QLatin1String("foreign") && ::geteuid() != 0)
        QSKIP("giving a file to another user needs root");
#endif
    QTemporaryDir dir;
    const QByteArray text = "saveFolder=/tmp\n";
    const QString own = dir.filePath(QStringLiteral("own"));
    QVERIFY(writeFile(own, text));
    // Nothing is here yet: a branch below puts something at this path or points it elsewhere.
    // "missing" matches no branch, so for that row it stays empty.
    QString file = dir.filePath(QStringLiteral("state"));
#ifdef Q_OS_WIN
    HANDLE pipe = INVALID_HANDLE_VALUE;
    if (kind == QLatin1String("own") || kind == QLatin1String("large")) {
        file = own;
    } else if (kind == QLatin1String("link")) {
        const QString why = symbolicLink(own, file);
        if (!why.isEmpty())
            QSKIP(qPrintable(why));
    } else if (kind == QLatin1String("fifo")) {
        // Windows' FIFO is a named pipe, under the pipe namespace's own name.
        file = QStringLiteral("//./pipe/tst_platform-%1").arg(::GetCurrentProcessId());
        pipe = ::CreateNamedPipeW(native(file).c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, PIPE_UNLIMITED_INSTANCES,
                                  512, 512, 0, nullptr);
        QVERIFY(pipe != INVALID_HANDLE_VALUE);
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkdir(file));
    } else if (kind == QLatin1String("no folder")) {
        // "plain" is a file, so nothing can exist below it, and nothing could be made there.
        QVERIFY(writeFile(dir.filePath(QStringLiteral("plain")), text));
        file = dir.filePath(QStringLiteral("plain/state")); // below a file
    } else if (kind == QLatin1String("foreign")) {
        file = own;
        const DWORD e = WindowsAccess::setOwner(own, QStringLiteral("BU"));
        if (e != ERROR_SUCCESS)
            QSKIP(qPrintable(QStringLiteral("giving a file to the Users group needs the restore privilege: ")
                             + SystemError::text(int(e))));
        if (underWine() && WindowsAccess::ownerOf(own) != QLatin1String("BU"))
            QSKIP(qPrintable(QStringLiteral("Wine did not keep the file's new owner: ") + WindowsAccess::ownerOf(own)));
    }
    // Takes the handle by value, so it has to stand after the branch that may create the pipe.
    const auto closePipe = qScopeGuard([pipe] {
        if (pipe != INVALID_HANDLE_VALUE)
            ::CloseHandle(pipe);
    });
#else
    const QByteArray name = QFile::encodeName(file);
    if (kind == QLatin1String("own") || kind == QLatin1String("large")) {
        file = own;
    } else if (kind == QLatin1String("link")) {
        QVERIFY(QFile::link(own, file));
    } else if (kind == QLatin1String("fifo")) {
        // No one has this FIFO open for writing, and an ordinary open for reading would wait for a
        // writer. The test can finish only if OwnFile does not wait.
        QCOMPARE(::mkfifo(name.constData(), 0600), 0);
    } else if (kind == QLatin1String("folder")) {
        QCOMPARE(::mkdir(name.constData(), 0700), 0);
    } else if (kind == QLatin1String("no folder")) {
        QVERIFY(writeFile(dir.filePath(QStringLiteral("plain")), text));
        file = dir.filePath(QStringLiteral("plain/state")); // below a file: ENOTDIR
    } else if (kind == QLatin1String("foreign")) {
        file = own;
        // The process runs as root here, as the check at the top makes sure, so this owner is
        // someone else.
        QCOMPARE(::chown(QFile::encodeName(own).constData(), 65534, 65534), 0);
    }
#endif
    // The text is 16 bytes long, so the "large" row asks for at most 15: one byte over the limit
    // is enough to be refused.
    const qsizetype maxSize = kind == QLatin1String("large") ? text.size() - 1 : 1024;
    QCOMPARE(OwnFile::read(file, maxSize), read ? text : QByteArray());
    QCOMPARE(OwnFile::mayReplace(file), replaceable);
}

// Each row gives a path, whether it is absolute and the folder it is in. The folder loses its
// closing slash except at a root: "/home/op/report.csv" gives "/home/op", but "/report.csv" gives
// "/".
void tst_Platform::nameParts_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("absolute");
    QTest::addColumn<QString>("folder");
#ifdef Q_OS_WIN
    QTest::newRow("in a folder") << "C:/Users/op/report.csv" << true << "C:/Users/op";
    QTest::newRow("in a drive's root") << "C:/report.csv" << true << "C:/";
    QTest::newRow("on a share") << "//server/share/report.csv" << true << "//server/share";
    // Without a drive the path depends on the current one, so it is not absolute on Windows in
    // spite of its leading slash.
    QTest::newRow("from the working drive's root") << "/report.csv" << false << "/";
    QTest::newRow("relative") << "out/report.csv" << false << "out";
    QTest::newRow("resource") << ":/schema.sql" << false << ":";
    QTest::newRow("beyond the code page") << "D:/отчёты/\u65e5.csv" << true << "D:/отчёты";
#else
    QTest::newRow("in a folder") << "/home/op/report.csv" << true << "/home/op";
    QTest::newRow("in the root") << "/report.csv" << true << "/";
    // The root is its own folder, so going up from it ends there.
    QTest::newRow("the root") << "/" << true << "/";
    QTest::newRow("relative") << "out/report.csv" << false << "out";
    QTest::newRow("resource") << ":/schema.sql" << false << ":";
    QTest::newRow("drive letter is a name here") << "C:/report.csv" << false << "C:";
    // The byte 0xe9 followed by "p" is not valid UTF-8; it must come through the split unchanged.
    QTest::newRow("kept byte") << LocalPath::fromBytes("/d\xe9p/x") << true << LocalPath::fromBytes("/d\xe9p");
#endif
}

void tst_Platform::nameParts()
{
    QFETCH(QString, path);
    QFETCH(bool, absolute);
    QFETCH(QString, folder);
    QCOMPARE(LocalPath::isAbsolute(path), absolute);
    QCOMPARE(LocalPath::folderOf(path), folder);
    QVERIFY(LocalPath::sameName(path, path));
#ifdef Q_OS_WIN
    // Case is kept but does not tell names apart on Windows, Cyrillic's too.
    const bool caseTells = false;
#else
    const bool caseTells = true;
#endif
    // Compared with caseTells because the answer depends on the system: on POSIX the names differ,
    // so sameName() is false and its negation true, while on Windows both sides are false.
    QCOMPARE(!LocalPath::sameName(QStringLiteral("/tmp/Report.csv"), QStringLiteral("/tmp/report.csv")), caseTells);
    QCOMPARE(!LocalPath::sameName(QStringLiteral("/tmp/Отчёт.csv"), QStringLiteral("/tmp/отчёт.csv")), caseTells);
    // The second name is the first without its last letter, so a comparison that stops at the
    // shorter name's end would fail here.
    QVERIFY(!LocalPath::sameName(QStringLiteral("/tmp/report.csv"), QStringLiteral("/tmp/report.cs")));
}

#ifdef Q_OS_WIN
namespace {

// The clean-up function takes no arguments, so the marker's path reaches it through this variable.
std::wstring g_cleanedName;

// That the file exists is the whole message, so the handle is closed at once with nothing written.
void markCleanedUp()
{
    const HANDLE h = ::CreateFileW(g_cleanedName.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (h != INVALID_HANDLE_VALUE)
        ::CloseHandle(h);
}

// The child of endRequestCleansUpThenEnds: its clean-up leaves a file in `folder`; it says
// it is ready with another, and waits for the request.
int endRequestChild(const QString &folder)
{
    // The order matters: first the path the clean-up needs, then the clean-up, and last the sign
    // that lets the parent send its request.
    g_cleanedName = native(folder + QStringLiteral("/cleaned"));
    EndRequest::cleanUpFirst(markCleanedUp);
    writeFile(folder + QStringLiteral("/ready"), "");
    ::Sleep(30000);
    // Reached when no request ended the process in time. The value differs from the status the
    // parent expects.
    return 3;
}

} // namespace
#endif

// On Windows the program plays two parts: with the variable set it is the child of
// endRequestCleansUpThenEnds and runs no tests, otherwise it runs them. The variable's value is
// the folder both processes use for their files.
int main(int argc, char *argv[])
{
#ifdef Q_OS_WIN
    const QString child = qEnvironmentVariable("ATS_TST_PLATFORM_END_CHILD");
    if (!child.isEmpty())
        return endRequestChild(QDir::fromNativeSeparators(child));
#endif
    tst_Platform test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_platform.moc"
