// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window/DateEdit.h"
#include "app/window/TForm1.h"
#include "data/Connector.h"
#include "data/ErrorDisplay.h"
#include "data/TDMC.h"
#include "report/Clock.h"
#include "report/gui/ResultChart.h"

#include "../common/FixtureDb.h"
#include "../common/SmallTmpfs.h"
#include "../common/TestSupport.h"
#include "../common/RussianLocale.h"
#include "../common/XlsxParts.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include "../common/FileChecks.h"

#include <QtTest>

#include <cerrno>
#include <cstring>

#include <csignal>
#include <functional>

#ifdef Q_OS_WIN
#include "data/platform/SystemError.h"

#include <windows.h>
#else
#include <sys/resource.h>
#include <sys/wait.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

#ifdef Q_OS_WIN
// The reason the system gives for an error code, as the program words it.
QString reason(int e)
{
    return SystemError::text(e);
}

// A closed standard output is held by the null device opened for reading.
constexpr int badHandle = ERROR_ACCESS_DENIED;
// Windows reports this for a write into a pipe whose read end is closed, the counterpart of EPIPE.
constexpr int readerGone = ERROR_NO_DATA;

// One run of a program whose standard output is the write end of a pipe whose read end is
// closed.
RawRun runIntoClosedPipe(const QString &program, const QStringList &args, const QProcessEnvironment &env)
{
    // The read end is closed before the program starts, so its first write already finds no
    // reader.
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    // TRUE makes the handles inheritable. Without it the number put into the child's startup data
    // would mean nothing in the child.
    SECURITY_ATTRIBUTES inherited = {sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    if (!::CreatePipe(&readEnd, &writeEnd, &inherited, 0))
        return RawRun{};
    ::CloseHandle(readEnd);
    QProcess p;
    p.setProcessEnvironment(env);
    // The modifier runs just before the process is created and puts the pipe in place of the
    // standard output QProcess chose. Standard error stays with QProcess, which is where the
    // message is read from.
    p.setCreateProcessArgumentsModifier([writeEnd](QProcess::CreateProcessArguments *a) {
        a->startupInfo->hStdOutput = writeEnd;
    });
    p.start(program, args);
    // The write end must stay open here until the child has been created with it; the parent's
    // copy is closed only after that.
    p.waitForStarted(120000);
    ::CloseHandle(writeEnd);
    if (!p.waitForFinished(120000))
        p.kill();
    // An end by a crash is given as -1, so it cannot be mistaken for one of the program's own
    // statuses 0, 1 and 2.
    return RawRun{p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
                  QString::fromUtf8(p.readAllStandardError())};
}
#else
QString reason(int e)
{
    // The wording comes from the C library, in the local encoding, so the tests compare the
    // program's message with the system's text and not with a copy written out here.
    return QString::fromLocal8Bit(std::strerror(e));
}

// A write to a descriptor that is closed, or not open for writing, fails with this.
constexpr int badHandle = EBADF;
// This error is seen only by a process that does not die of SIGPIPE first, which is what
// readerGoneEarly() is about.
constexpr int readerGone = EPIPE;

// Uses lstat, which does not follow links: if something had replaced the device by a regular file
// or a link, the answer would be false. failedWrites() asks this after writing to /dev/full.
bool isCharacterDevice(const char *path)
{
    struct stat st;
    return ::lstat(path, &st) == 0 && S_ISCHR(st.st_mode);
}



// One run of a program whose child is set up by `inChild` between fork and exec (limits,
// descriptors, signals). The child starts with SIGPIPE as a shell leaves it.
RawRun runSetUp(const QString &program, const QStringList &args, const QProcessEnvironment &env,
                const std::function<void()> &inChild = {})
{
    // The modifier given below runs in the forked child, before exec. Whatever `inChild` does
    // there touches the child alone, but it must keep to plain system calls, since the child holds
    // a copy of a process that may have had other threads.
    QProcess p;
    p.setProcessEnvironment(env);
    p.setChildProcessModifier([inChild] {
        ::signal(SIGPIPE, SIG_DFL);
        // `inChild` may be left out, and calling an empty std::function would throw.
        if (inChild)
            inChild();
    });
    p.start(program, args);
    if (!p.waitForFinished(120000))
        p.kill();
    // A death by a signal, SIGPIPE among them, comes back as -1 and not as an exit code.
    return RawRun{p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
                  QString::fromUtf8(p.readAllStandardError())};
}

// A run of the program under an address-space limit of `megabytes`.
RawRun runLimited(const QStringList &args, qint64 megabytes)
{
    // Qt warns on standard error when XDG_RUNTIME_DIR is not set; giving it a folder keeps that
    // warning out of the messages the tests read.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QDir::tempPath());
    return runSetUp(QStringLiteral(ATS_BINARY_DIR "/ats-report"), args, env, [megabytes] {
        // Shifting by 20 turns megabytes into bytes: 4096 becomes 4294967296. The cast comes first
        // so that the shift is done in the limit's own type. Soft and hard limit are equal, so the
        // program cannot raise it again.
        const rlimit limit = {rlim_t(megabytes) << 20, rlim_t(megabytes) << 20};
        ::setrlimit(RLIMIT_AS, &limit);
    });
}

// The least limit in [low, high] megabytes at which `holds` holds of the run, given that it
// holds at `high` and goes on holding above the least.
qint64 leastLimit(const QStringList &args, qint64 low, qint64 high, const std::function<bool(const RawRun &)> &holds)
{
    // A binary search in which `high` is a limit known to do and everything below `low` is known
    // not to. Between 16 and 4096 the first run gets 2056; if that does, the search goes on in 16
    // to 2056, otherwise in 2057 to 4096. About 12 runs settle it.
    while (low < high) {
        // Rounds down, so `mid` is below `high` and each pass shrinks the range. It also means the
        // first `high` is never run: if the condition fails there, the result is wrong without a
        // sign of it, which is why outOfMemory() tries that limit beforehand.
        const qint64 mid = (low + high) / 2;
        if (holds(runLimited(args, mid)))
            high = mid;
        else
            low = mid + 1;
    }
    return high;
}

// A run of the program with its arguments as bytes, as a shell passes them: QProcess would
// take them through QString and Qt's UTF-8, which spoils names that are no UTF-8.
RawRun runBytes(const QList<QByteArray> &args)
{
    // Output goes to files and not to pipes, so the parent can simply wait: a child writing into a
    // full pipe that nobody drains would hang. The folder goes away with this object, after the
    // files have been read.
    QTemporaryDir logs;
    const QByteArray out = QFile::encodeName(logs.filePath(QStringLiteral("out")));
    const QByteArray err = QFile::encodeName(logs.filePath(QStringLiteral("err")));
    // `argv` holds pointers into these arrays, so the list must stay alive and unchanged until the
    // child has called execv.
    QList<QByteArray> all = {QByteArrayLiteral(ATS_BINARY_DIR "/ats-report")};
    all += args;
    std::vector<char *> argv;
    for (QByteArray &a : all)
        argv.push_back(a.data());
    // execv finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        // From here to execv this is the child.
        const int o = ::open(out.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int e = ::open(err.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // Leaves by _exit, so neither the exit handlers nor the unwritten buffers copied from the
        // test process run a second time. 127 is also what a shell gives for a program it cannot
        // start.
        if (o < 0 || e < 0 || ::dup2(o, STDOUT_FILENO) < 0 || ::dup2(e, STDERR_FILENO) < 0)
            ::_exit(127);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    // Returned as it stands when the fork or the wait fails.
    RawRun r;
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid)
        return r;
    // The exit code has a meaning only after a normal exit; an end by a signal becomes -1, as in
    // runSetUp().
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // Read only after waitpid has returned, when the child can write no more.
    QFile o(QFile::decodeName(out));
    QFile e(QFile::decodeName(err));
    if (o.open(QIODevice::ReadOnly))
        r.out = o.readAll();
    if (e.open(QIODevice::ReadOnly))
        r.err = QString::fromUtf8(e.readAll());
    return r;
}

// The names in a folder, as the system's bytes.
QList<QByteArray> namesIn(const QByteArray &folder)
{
    // Reads the folder with the system's own calls, because names that are no UTF-8 do not survive
    // a trip through QString.
    QList<QByteArray> names;
    if (DIR *d = ::opendir(folder.constData())) {
        while (const dirent *e = ::readdir(d)) {
            const QByteArray n(e->d_name);
            // readdir also gives the folder itself and its parent. Callers compare the whole list
            // and unlink what is in it, so neither may get through.
            if (n != "." && n != "..")
                names << n;
        }
        ::closedir(d);
    }
    // readdir gives no particular order. Sorted by bytes, a name with 0xfe comes before the same
    // name with 0xff, and namesKeptAsGiven() expects them so.
    std::sort(names.begin(), names.end());
    return names;
}
#endif
} // namespace

// Tests the program from outside: nearly all of them start it as a child process and judge its
// exit status, its standard output, its standard error and the files it leaves. Status 0 is a
// report made, 1 a run that failed, 2 bad usage. All tests share one fixture database, so a test
// that needs other holdings works on a copy, and a test that could damage the file compares
// checksums.
class tst_ReportCommand : public QObject
{
    Q_OBJECT

    FixtureDb m_fx;
    // The settings file that names the fixture's database; written once, after the calls are in.
    QString m_ini;
    // Only ever counts up, so that each row of outputNeverReplacesProtectedFiles() gets a link
    // name no earlier row has used.
    int m_links = 0; // links made in the fixture's folder

private slots:
    void initTestCase()
    {
        // Concerns the window that textsEqualTheWindows() builds inside the test process; the
        // child processes take their locale from their environment.
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        m_fx.addStandardLists();
        // The arguments are the moment, the seconds in, the seconds out and then, where given, the
        // holding and the trunk. These few calls are the source of the figures expected below, so
        // a change here changes them: 3725 s is 62.08 min, or 01:02:05.
        m_fx.addCall(QStringLiteral("2001-12-03 10:00:00"), 3725, 61);   // Monday
        m_fx.addCall(QStringLiteral("2001-12-03 10:30:00"), 0, 125.5);
        m_fx.addCall(QStringLiteral("2001-12-05 00:00:00"), 90, 30, 1, 20); // Wednesday midnight, trunk 20
        // The last second of its day: it must still count for 06.12.2001.
        m_fx.addCall(QStringLiteral("2001-12-06 23:59:59"), 30, 0);
        m_fx.addCall(QStringLiteral("2001-12-04 12:00:00"), 500, 500, 2);   // another holding
        m_ini = m_fx.writeConfig();
    }

    // The same choices in the window and on the command line give the same texts.
    void textsEqualTheWindows_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("calls");
        QTest::addColumn<QString>("trunk");
        QTest::addColumn<bool>("excludeWednesday");
        QTest::newRow("hour durations") << 0 << false << QString() << false;
        QTest::newRow("hour calls") << 0 << true << QString() << false;
        // Leaving out Wednesday drops the call made at midnight on 05.12.2001, a moment that a
        // slip at the day's edge would put on Tuesday.
        QTest::newRow("day durations") << 1 << false << QString() << true;
        // Trunk 20 carries a single call of the fixture, so this row tells whether the filter is
        // applied at all.
        QTest::newRow("day calls trunk") << 1 << true << QStringLiteral("20") << false;
    }

    void textsEqualTheWindows()
    {
        QFETCH(int, kind);
        QFETCH(bool, calls);
        QFETCH(QString, trunk);
        QFETCH(bool, excludeWednesday);

        // The moment given with --now is the one the test's own clock is set to below, so both
        // sides work from the same time.
        QStringList args = {QStringLiteral("report"), QStringLiteral("--config"), m_ini, QStringLiteral("--kind"),
                            kind ? QStringLiteral("day") : QStringLiteral("hour"), QStringLiteral("--from"),
                            QStringLiteral("01.12.2001"), QStringLiteral("--to"), QStringLiteral("07.12.2001"),
                            QStringLiteral("--now"), QStringLiteral("20.12.2026 10:15:30")};
        if (calls)
            args << QStringLiteral("--calls");
        if (!trunk.isEmpty())
            args << QStringLiteral("--trunk") << trunk;
        if (excludeWednesday)
            args << QStringLiteral("--exclude") << QStringLiteral("wed");
        const Run r = runCommand(args);
        QCOMPARE(r.status, 0);
        QVERIFY2(r.err.isEmpty(), qPrintable(r.err));

        Clock::set(QDateTime(QDate(2026, 12, 20), QTime(10, 15, 30)));
        QStringList windowTexts;
        {
            // The block ends the form and the data module before the connection they use is
            // removed; Qt warns about removing a connection that is still in use.
            TDMC dmc;
            RecordingErrors errors;
            QString fatal;
            QVERIFY(loadEmbedded(dmc, m_fx.path(), &errors, &fatal));
            TForm1 f(&dmc, &errors);
            // No one shows or clicks this form, so its handlers are called directly: FormCreate()
            // before the controls are set, Button2Click() once all choices are made.
            f.FormCreate();
            f.DateEditAt->setText(QStringLiteral("01.12.2001"));
            f.DateEditTo->setText(QStringLiteral("07.12.2001"));
            if (kind)
                f.TypeRepItem1->click();
            f.ToCall->setChecked(calls);
            f.cbTr_Num->setEditText(trunk);
            f.Wednesday->setChecked(excludeWednesday);
            f.Button2Click();
            QVERIFY(errors.shown.isEmpty());
            // The caption with the average over the days goes with the hour report; the command
            // prints it as its first line for that kind only.
            if (kind == 0)
                windowTexts << f.lblInfoDays->text();
            // The order counts: it is the order of the lines on the command's standard output.
            windowTexts << f.DBChart1->panelText(1) << f.lblTotalIn->text() << f.lblTotalOut->text();
        }
        // `false` keeps this call from opening the connection again just to close it. With the
        // default name free, a later connection can take it.
        QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false).close();
        QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
        // The output ends in a newline, so splitting leaves an empty last part, which
        // SkipEmptyParts drops.
        QCOMPARE(r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts), windowTexts);
    }

    // In: 62.08 + 0 + 1.5 + 0.5 = 64.08 min, that is 1 h, 4 min and 0.08 × 60 = 4.8 s, shown cut
    // to 4. Out: 1.02 + 2.09 + 0.5 + 0 = 3.61 min, and 36.6 s is shown as 36. The call of the
    // other holding is not in it.
    void knownTexts()
    {
        const Run r = runCommand({QStringLiteral("report"), QStringLiteral("--config"), m_ini, QStringLiteral("--kind"),
                                  QStringLiteral("day"), QStringLiteral("--from"), QStringLiteral("01.12.2001"),
                                  QStringLiteral("--to"), QStringLiteral("07.12.2001")});
        QCOMPARE(r.status, 0);
        // The minute columns, two decimals each, summed: 64.08 min in, 3.61 min out; a row per day.
        QCOMPARE(r.out, QStringLiteral("Всего отобрано записей: 7\nВсего входящих: 1:4:4\nВсего исходящих: 0:3:36\n"));
    }

    // Without --kind the hour report runs, hence the average line. Both end days count, so 01.01
    // to 02.01 is 2 days. With no records the totals stay bare captions and do not show zeros.
    void emptyResultShowsFirstCaptions()
    {
        const Run r = runCommand({QStringLiteral("report"), QStringLiteral("--config"), m_ini, QStringLiteral("--from"),
                                  QStringLiteral("01.01.2002"), QStringLiteral("--to"), QStringLiteral("02.01.2002")});
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out, QStringLiteral("Среднее за 2 дн.\nВсего отобрано записей: 0\nВсего входящих:\nВсего исходящих:\n"));
    }

    // The statement comes first, then an empty line, then the bound values as name=value. The
    // company is found although its letters are in lower case, and 0123 is bound as the number
    // 123.
    void sqlShowsStatementAndBinds()
    {
        const Run r = runCommand({QStringLiteral("report"), QStringLiteral("--config"), m_ini, QStringLiteral("--calls"),
                                  QStringLiteral("--from"), QStringLiteral("01.12.2001"), QStringLiteral("--to"),
                                  QStringLiteral("01.12.2001"), QStringLiteral("--calling"), QStringLiteral("0123"),
                                  QStringLiteral("--company"), QStringLiteral("ао телеком"), QStringLiteral("--sql")});
        QCOMPARE(r.status, 0);
        const QStringList lines = r.out.split(QLatin1Char('\n'));
        QCOMPARE(lines.first(), QStringLiteral("SELECT HON+1 HON"));
        QVERIFY(lines.contains(QStringLiteral("ORDER BY 1")));
        // The first empty line parts the statement from the values. Above 0 means that some
        // statement stands before it.
        const int blank = lines.indexOf(QString());
        QVERIFY(blank > 0);
        QVERIFY(lines.mid(blank).contains(QStringLiteral("company=2")));
        QVERIFY(lines.mid(blank).contains(QStringLiteral("calling=123")));
        // Looks at the statement alone: what the user typed must reach the database as a bound
        // value and not as part of the text.
        QVERIFY(!r.out.left(r.out.indexOf(QLatin1String("\n\n"))).contains(QLatin1String("0123")));
    }

    // A named period's bounds as the statement gets them: a last day before today runs to
    // 23:59:59 of it, a period that ends today to the clock's time unless --end-of-day.
    void namedPeriodBounds_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        // 21.12.2026 is a Monday, so the week before it is the whole one from Monday the 14th to
        // Sunday the 20th.
        QTest::newRow("last week, on Monday") << QStringList{"--period", "last-week", "--now", "21.12.2026 06:00:00"}
                                              << "14.12.2026" << "20.12.2026 23:59:59";
        // When the period ends at the clock's time, the expected text has no blank between date
        // and time, unlike the rows that end at 23:59:59. The comparison is exact, so these rows
        // hold both spellings.
        QTest::newRow("today") << QStringList{"--period", "today", "--now", "21.12.2026 06:00:00"} << "21.12.2026"
                               << "21.12.202606:00:00";
        QTest::newRow("today to its end") << QStringList{"--period", "today", "--now", "21.12.2026 06:00:00",
                                                         "--end-of-day"}
                                          << "21.12.2026" << "21.12.2026 23:59:59";
        // Sunday is the last day of its week, not the first of the next: the period still starts
        // on Monday the 14th.
        QTest::newRow("this week, on Sunday") << QStringList{"--period", "this-week", "--now", "20.12.2026 18:30:00"}
                                              << "14.12.2026" << "20.12.202618:30:00";
        QTest::newRow("yesterday, on 1 January") << QStringList{"--period", "yesterday", "--now", "01.01.2027 00:05:00"}
                                                 << "31.12.2026" << "31.12.2026 23:59:59";
        QTest::newRow("this month, the leap day") << QStringList{"--period", "this-month", "--now",
                                                                 "29.02.2028 12:00:00"}
                                                  << "01.02.2028" << "29.02.202812:00:00";
        // Today is not among the last 3 days: from 02.03.2028 they are 01.03, 29.02 and 28.02, as
        // 2028 is a leap year.
        QTest::newRow("last 3 days, across February") << QStringList{"--period", "last-3-days", "--now",
                                                                     "02.03.2028 06:00:00"}
                                                      << "28.02.2028" << "01.03.2028 23:59:59";
    }
    void namedPeriodBounds()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, from);
        QFETCH(QString, to);
        // With --sql the bounds can be read from the printed statement, whatever calls the
        // database holds.
        const Run r = runCommand(QStringList{QStringLiteral("report"), QStringLiteral("--config"), m_ini,
                                             QStringLiteral("--sql")}
                                 + args);
        QCOMPARE(r.status, 0);
        const QString between = QStringLiteral("BETWEEN to_date('%1','DD.MM.YYYY') AND "
                                               "to_date('%2','DD.MM.YYYY HH24:MI:SS')")
                                    .arg(from, to);
        QVERIFY2(r.out.contains(between), qPrintable(r.out));
    }

    // A named period runs the report of its dates: the texts, and the printed report's
    // period in its title.
    void namedPeriodRunsAsItsDates()
    {
        // 10.12.2001 is a Monday, so last week is 03.12 to 09.12, the same dates that the second
        // set names outright.
        const QStringList named = {QStringLiteral("--period"), QStringLiteral("last-week"), QStringLiteral("--now"),
                                   QStringLiteral("10.12.2001 06:00:00")};
        const QStringList dates = {QStringLiteral("--from"), QStringLiteral("03.12.2001"), QStringLiteral("--to"),
                                   QStringLiteral("09.12.2001"), QStringLiteral("--now"),
                                   QStringLiteral("10.12.2001 06:00:00")};
        // Only the comparison of the printed pages needs this tool; the texts are compared either
        // way.
        const bool pdfText = !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
        QTemporaryDir dir;
        QStringList texts, pages;
        for (const QStringList &period : {named, dates}) {
            // The number of texts gathered so far names the file, so the two runs write 0.pdf and
            // 1.pdf and neither replaces the other.
            const QString pdf = dir.filePath(QString::number(texts.size()) + QStringLiteral(".pdf"));
            const Run r = runCommand(QStringList{QStringLiteral("report"), QStringLiteral("--config"), m_ini,
                                                 QStringLiteral("--kind"), QStringLiteral("day"),
                                                 QStringLiteral("--pdf"), pdf}
                                     + period);
            QCOMPARE(r.status, 0);
            texts << r.out;
            if (pdfText) {
                QProcess p;
                p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
                QVERIFY(p.waitForFinished());
                pages << QString::fromUtf8(p.readAllStandardOutput());
            }
        }
        // The same totals as in knownTexts(): these seven days are others, but they hold the same
        // calls.
        QCOMPARE(texts.at(0), QStringLiteral("Всего отобрано записей: 7\nВсего входящих: 1:4:4\n"
                                             "Всего исходящих: 0:3:36\n"));
        QCOMPARE(texts.at(0), texts.at(1));
        // Skips only now, after the comparisons that do not need the tool.
        if (!pdfText)
            QSKIP("poppler-utils are not installed");
        QVERIFY2(pages.at(0).contains(QLatin1String("03.12.2001")) && pages.at(0).contains(QLatin1String("09.12.2001")),
                 qPrintable(pages.at(0)));
        // Both runs have the same --now, so even the printed moment of the run must agree.
        QCOMPARE(pages.at(0), pages.at(1));
    }

    void csvOutput()
    {
        // With "-" the rows take the place of the texts: the whole of standard output is the CSV.
        const Run r = runCommand({QStringLiteral("report"), QStringLiteral("--config"), m_ini, QStringLiteral("--kind"),
                                  QStringLiteral("day"), QStringLiteral("--from"), QStringLiteral("03.12.2001"),
                                  QStringLiteral("--to"), QStringLiteral("04.12.2001"), QStringLiteral("--csv"),
                                  QStringLiteral("-")});
        QCOMPARE(r.status, 0);
        // 3.11 is 1.02 + 2.09, while the duration comes from the seconds themselves: 61 + 125.5 =
        // 186.5, shown as 00:03:07. On 04.12 only the other holding has a call, so the day is kept
        // with 0 minutes and empty durations.
        QCOMPARE(r.out, QStringLiteral("cdate,I,TM I,O,TM O\r\n"
                                       "03.12.2001,62.08,01:02:05,3.11,00:03:07\r\n"
                                       "04.12.2001,0,,0,\r\n"));
        QTemporaryDir dir;
        const QString file = dir.path() + QStringLiteral("/out.csv");
        const Run r2 = runCommand({QStringLiteral("report"), QStringLiteral("--config"), m_ini, QStringLiteral("--kind"),
                                   QStringLiteral("day"), QStringLiteral("--from"), QStringLiteral("03.12.2001"),
                                   QStringLiteral("--to"), QStringLiteral("04.12.2001"), QStringLiteral("--csv"), file});
        QCOMPARE(r2.status, 0);
        // The totals come from the rounded minutes, not from the seconds: 62.08 min gives 1:2:4
        // although the row itself says 01:02:05, and 3.11 min gives 0:3:6.
        QCOMPARE(r2.out, QStringLiteral("Всего отобрано записей: 2\nВсего входящих: 1:2:4\nВсего исходящих: 0:3:6\n"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // A file and "-" must get the same rows; r.out is the output of the first run.
        QCOMPARE(QString::fromUtf8(f.readAll()), r.out);
    }

    // --csv-dialect: rfc is the CSV above, excel-ru what a Russian spreadsheet opens.
    void csvDialects_data()
    {
        QTest::addColumn<QStringList>("dialect");
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray rfc("cdate,I,TM I,O,TM O\r\n"
                             "03.12.2001,62.08,01:02:05,3.11,00:03:07\r\n"
                             "04.12.2001,0,,0,\r\n");
        // No option at all must give the same bytes as rfc.
        QTest::newRow("default") << QStringList() << rfc;
        QTest::newRow("rfc") << QStringList{"--csv-dialect", "rfc"} << rfc;
        // This dialect has a byte order mark, semicolons between fields and a decimal comma. The
        // literal is broken after \xBF on purpose: a hex escape takes in all hex digits that
        // follow, so the "cd" of "cdate" would otherwise become part of it.
        QTest::newRow("excel-ru") << QStringList{"--csv-dialect", "excel-ru"}
                                  << QByteArray("\xEF\xBB\xBF"
                                                "cdate;I;TM I;O;TM O\r\n"
                                                "03.12.2001;62,08;01:02:05;3,11;00:03:07\r\n"
                                                "04.12.2001;0;;0;\r\n");
    }
    void csvDialects()
    {
        QFETCH(QStringList, dialect);
        QFETCH(QByteArray, bytes);
        // Takes raw bytes, since decoding to text could hide the byte order mark or the line ends.
        const RawRun r = runRaw(QStringList{QStringLiteral("report"), QStringLiteral("--config"), m_ini,
                                            QStringLiteral("--kind"), QStringLiteral("day"), QStringLiteral("--from"),
                                            QStringLiteral("03.12.2001"), QStringLiteral("--to"),
                                            QStringLiteral("04.12.2001"), QStringLiteral("--csv"), QStringLiteral("-")}
                                + dialect);
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out, bytes);
    }

    // --xlsx: the rows with numbers as numbers, days as dates, durations as texts, and the
    // choices in the second sheet; "-" puts the same workbook on standard output alone.
    void xlsxOutput()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("r.xlsx"));
        const QStringList args = {QStringLiteral("report"), QStringLiteral("--config"), m_ini,
                                  QStringLiteral("--kind"), QStringLiteral("day"), QStringLiteral("--from"),
                                  QStringLiteral("03.12.2001"), QStringLiteral("--to"), QStringLiteral("04.12.2001"),
                                  QStringLiteral("--exclude"), QStringLiteral("sun"), QStringLiteral("--trunk"),
                                  QStringLiteral("10"), QStringLiteral("--company"), QStringLiteral("АО Телеком")};
        const Run r = runCommand(args + QStringList{QStringLiteral("--xlsx"), file});
        QCOMPARE(r.status, 0);
        QVERIFY(r.out.startsWith(QStringLiteral("Всего отобрано записей:")));
        QCOMPARE(xlsxSheetNames(file), QStringList({"Отчёт", "Параметры"}));
        // Row 1 holds the headings, so the days start in row 2 and 04.12.2001 is row 3.
        QCOMPARE(xlsxCell(file, 1, QStringLiteral("C1")).value, QStringLiteral("TM I"));
        QVERIFY(xlsxBold(file, xlsxCell(file, 1, QStringLiteral("C1")).style));
        // Holding 2 has the call of 04.12.2001 only: 500 s in, 500 s out.
        const XlsxCell day = xlsxCell(file, 1, QStringLiteral("A3"));
        // A cell without a type holds a number. 37229 is the day's serial number in a spreadsheet,
        // and only the cell's number format makes it read as a date.
        QCOMPARE(day.type, QString());
        QCOMPARE(day.value, QStringLiteral("37229"));
        QCOMPARE(xlsxNumberFormat(file, day.style), QStringLiteral("dd.mm.yyyy"));
        const XlsxCell minutes = xlsxCell(file, 1, QStringLiteral("B3"));
        QCOMPARE(minutes.type, QString());
        // 500 s / 60 = 8.33, rounded to two decimals as in the CSV.
        QCOMPARE(minutes.value.toDouble(), 8.33);
        const XlsxCell duration = xlsxCell(file, 1, QStringLiteral("C3"));
        // "s" marks a text kept in the shared strings: 500 s is written out as 00:08:20 and is not
        // a time value.
        QCOMPARE(duration.type, QStringLiteral("s"));
        QCOMPARE(duration.value, QStringLiteral("00:08:20"));
        // The pane is split below row 1, so the headings stay in view while the rows scroll.
        QVERIFY(QString::fromUtf8(xlsxPart(file, QStringLiteral("xl/worksheets/sheet1.xml")))
                    .contains(QRegularExpression(QStringLiteral("<pane [^>]*ySplit=\"1\""))));
        const QStringList strings = xlsxSharedStrings(file);
        // The shared strings serve the whole workbook, so this shows that each choice is written
        // out somewhere in it, not in which cell.
        for (const char *text : {"Период", "03.12.2001 – 04.12.2001", "По дням", "по длительности", "АО Телеком",
                                 "10", "Воскресенье"})
            QVERIFY2(strings.contains(QString::fromUtf8(text)), text);

        const RawRun out = runRaw(args + QStringList{QStringLiteral("--xlsx"), QStringLiteral("-")});
        QCOMPARE(out.status, 0);
        // A workbook is a ZIP archive and starts with these letters. Any report text before it
        // would push them from the start and spoil the file.
        QVERIFY(out.out.startsWith("PK"));
        const QString piped = dir.filePath(QStringLiteral("piped.xlsx"));
        QFile f(piped);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(out.out);
        f.close();
        // Compares the parts that hold the content and not the two archives byte by byte, so a
        // detail that differs from run to run, such as a creation time, does no harm.
        QCOMPARE(xlsxPart(piped, QStringLiteral("xl/worksheets/sheet1.xml")),
                 xlsxPart(file, QStringLiteral("xl/worksheets/sheet1.xml")));
        QCOMPARE(xlsxSharedStrings(piped), strings);
    }

    // Run in a Russian session (LANG and LC_ALL ru_RU.UTF-8, decimal comma), the commands'
    // workbooks hold their numbers as OOXML has them: cells, column widths and margins of
    // every sheet.
    void workbookInTheRussianLocale_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("cell");  // a number cell of the first sheet with a fraction
        QTest::addColumn<QString>("value"); // as it reads back
        QTest::newRow("report --xlsx") << "report" << "B2" << "62.08";
        // No cell is named for traffic, so only the check of all numbers applies to it.
        QTest::newRow("traffic --xlsx") << "traffic" << "" << "";
    }
    void workbookInTheRussianLocale()
    {
        QFETCH(QString, command);
        QFETCH(QString, cell);
        QFETCH(QString, value);
        QString locpath;
        QString why;
        QVERIFY2(RussianLocale::path(&locpath, &why), qPrintable(why));
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("r.xlsx"));
        QStringList kind;
        // --kind is given to the report command alone.
        if (command == QLatin1String("report"))
            kind = QStringList{QStringLiteral("--kind"), QStringLiteral("day")};
        const Run r = runCommand(QStringList{command, QStringLiteral("--config"), m_ini} + kind
                                     + QStringList{QStringLiteral("--from"), QStringLiteral("03.12.2001"),
                                                   QStringLiteral("--to"), QStringLiteral("05.12.2001"),
                                                   QStringLiteral("--xlsx"), file},
                                 RussianLocale::environment(QProcessEnvironment::systemEnvironment(), locpath));
        QVERIFY2(r.status == 0, qPrintable(r.err));
        // A locale that could not be set would leave the program with a decimal point, and the
        // test would pass without having tested anything. A complaint about the locale therefore
        // counts as a failure.
        QVERIFY2(!r.err.contains(QLatin1String("locale")), qPrintable(r.err));
        const QStringList sheets = xlsxSheetNames(file);
        QVERIFY2(sheets.size() >= 2, qPrintable(sheets.join(QLatin1Char(' '))));
        // Sheets are counted from 1 in the workbook and from 0 in the list of names.
        for (int sheet = 1; sheet <= sheets.size(); ++sheet) {
            const QStringList bad = xlsxUnreadableNumbers(file, sheet);
            QVERIFY2(bad.isEmpty(), qPrintable(sheets.at(sheet - 1) + QStringLiteral(": ") + bad.join(QStringLiteral("; "))));
        }
        if (!cell.isEmpty())
            QCOMPARE(xlsxCell(file, 1, cell).value, value);
    }

    void pdfOfBothKinds_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("pageSize");
        // A4 in points: the hour report stands upright, the day report lies on its side.
        QTest::newRow("hour") << "hour" << "595 x 842 pts (A4)";
        QTest::newRow("day") << "day" << "842 x 595 pts (A4)";
    }

    void pdfOfBothKinds()
    {
        QFETCH(QString, kind);
        QFETCH(QString, pageSize);
        if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
            QSKIP("poppler-utils are not installed");
        QTemporaryDir dir;
        const QString pdf = dir.path() + QStringLiteral("/r.pdf");
        const QString csv = dir.path() + QStringLiteral("/r.csv");
        // Asks for a PDF and a CSV in one run; the texts must then still come on standard output.
        const Run r = runCommand({QStringLiteral("report"), QStringLiteral("--config"), m_ini, QStringLiteral("--kind"),
                                  kind, QStringLiteral("--from"), QStringLiteral("01.12.2001"), QStringLiteral("--to"),
                                  QStringLiteral("07.12.2001"), QStringLiteral("--calling"), QStringLiteral("74951234567"),
                                  QStringLiteral("--trunk"), QStringLiteral("10"), QStringLiteral("--pdf"), pdf,
                                  QStringLiteral("--csv"), csv});
        QCOMPARE(r.status, 0);
        QVERIFY(r.out.contains(QStringLiteral("Всего отобрано записей:")));
        QVERIFY(QFileInfo(csv).size() > 0);
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {pdf});
        info.waitForFinished();
        QVERIFY(QString::fromUtf8(info.readAllStandardOutput()).contains(pageSize));
        QProcess text;
        // -layout keeps words that stand on one line of the page together, which the search for
        // the whole filter line below relies on.
        text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        text.waitForFinished();
        const QString t = QString::fromUtf8(text.readAllStandardOutput());
        QVERIFY2(t.contains(QStringLiteral("по тел. номеру: 74951234567, по TRUNK'у: 10")), qPrintable(t));
        QVERIFY(t.contains(QLatin1String("01.12.2001")) && t.contains(QLatin1String("07.12.2001")));
    }

    // The line under the printed title, read back from the PDF: the company reported on, the
    // weekdays left out, what the figures count, and the moment of the run by --now.
    void pdfIdentificationLine_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("line");
        // The run is given 10:15:30, and the line shows it without the seconds.
        const QString at = QStringLiteral(" · Сформирован 20.12.2026 10:15");
        QTest::newRow("hours, durations, holding 1")
            << QStringList{"report", "--kind", "hour"}
            << QStringLiteral("Компания: ООО «Связь» · Все дни недели · Длительность, мин") + at;
        // Days are given by English short names and printed by Russian ones.
        QTest::newRow("hours, calls, weekend left out")
            << QStringList{"report", "--kind", "hour", "--calls", "--exclude", "sat,sun"}
            << QStringLiteral("Компания: ООО «Связь» · Без: сб, вс · Число звонков") + at;
        QTest::newRow("days, durations, another company")
            << QStringList{"report", "--kind", "day", "--company", "АО Телеком", "--exclude", "mon,wed"}
            << QStringLiteral("Компания: АО Телеком · Без: пн, ср · Длительность, мин") + at;
        QTest::newRow("days, calls")
            << QStringList{"report", "--kind", "day", "--calls"}
            << QStringLiteral("Компания: ООО «Связь» · Все дни недели · Число звонков") + at;
        // The traffic page's figures are erlangs.
        QTest::newRow("traffic") << QStringList{"traffic"}
                                 << QStringLiteral("Компания: ООО «Связь» · Все дни недели · Нагрузка, Эрл") + at;
        QTest::newRow("traffic, another company, Sunday left out")
            << QStringList{"traffic", "--company", "АО Телеком", "--exclude", "sun"}
            << QStringLiteral("Компания: АО Телеком · Без: вс · Нагрузка, Эрл") + at;
    }
    void pdfIdentificationLine()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, line);
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("poppler-utils are not installed");
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("r.pdf"));
        const Run r = runCommand(args + QStringList{QStringLiteral("--config"), m_ini, QStringLiteral("--from"),
                                                    QStringLiteral("01.12.2001"), QStringLiteral("--to"),
                                                    QStringLiteral("07.12.2001"), QStringLiteral("--now"),
                                                    QStringLiteral("20.12.2026 10:15:30"), QStringLiteral("--pdf"), pdf});
        QCOMPARE(r.status, 0);
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        QVERIFY(text.waitForFinished(30000));
        // The tool gives each printed line as a line of text. The list is searched for an equal
        // element, so a line that was broken in two or ran into its neighbour would not be found.
        const QStringList lines = QString::fromUtf8(text.readAllStandardOutput()).split(QLatin1Char('\n'));
        // On a line of its own, whole.
        QVERIFY2(lines.contains(line), qPrintable(lines.join(QLatin1Char('\n'))));
    }

    void exitStatuses_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("stderrHas");
        // Rows without --config get the fixture's settings from the test below, so what fails is
        // the option in the row and nothing else.
        QTest::newRow("unknown option") << QStringList{"--colour"} << 2 << "Usage";
        QTest::newRow("bad kind") << QStringList{"--kind", "week"} << 2 << "--kind";
        QTest::newRow("bad exclude") << QStringList{"--exclude", "mon,xyz"} << 2 << "--exclude";
        QTest::newRow("bad now") << QStringList{"--now", "20.12.2026"} << 2 << "--now";
        QTest::newRow("trunk not a number") << QStringList{"--trunk", "12a"} << 2 << "--trunk must be a whole number, not \"12a\"";
        QTest::newRow("route not a number") << QStringList{"--route", "1.5"} << 2 << "--route";
        QTest::newRow("calling only a sign") << QStringList{"--calling", "+"} << 2 << "--calling";
        // Status 1 and not 2: the command line is in order, but the file it names cannot be used.
        QTest::newRow("settings missing") << QStringList{"--config", "/nonexistent/ats.ini"} << 1 << "ats.ini";
        // Qt's own options are none of the command's.
        QTest::newRow("qt's -platform") << QStringList{"-platform", "x"} << 2 << "Unknown option 'platform'";
        QTest::newRow("qt's -reverse") << QStringList{"-reverse"} << 2 << "Unknown option 'reverse'";
        QTest::newRow("qt's --platform") << QStringList{"--platform=x"} << 2 << "Unknown option 'platform'";
        QTest::newRow("value option twice") << QStringList{"--trunk", "10", "--trunk", "20"} << 2
                                            << "--trunk is given more than once";
        QTest::newRow("flag twice") << QStringList{"--calls", "--calls"} << 2 << "--calls is given more than once";
        // The two spellings, with a blank and with "=", count as the same option; so do --help and
        // -h below.
        QTest::newRow("settings twice") << QStringList{"--config", m_ini, "--config=" + m_ini} << 2
                                        << "--config is given more than once";
        QTest::newRow("help both ways") << QStringList{"--help", "-h"} << 2 << "--help is given more than once";
        // Standard output can carry one document only. Each pair of the three formats has its own
        // row.
        QTest::newRow("both outputs on standard output") << QStringList{"--csv", "-", "--pdf", "-"} << 2
                                                         << "cannot both write to standard output";
        QTest::newRow("csv without a name") << QStringList{"--csv", ""} << 2 << "--csv needs a file name";
        QTest::newRow("period with from") << QStringList{"--period", "last-week", "--from", "01.12.2001"} << 2
                                          << "--period cannot be given with --from";
        QTest::newRow("period with to") << QStringList{"--to", "01.12.2001", "--period", "today"} << 2
                                        << "--period cannot be given with --to";
        QTest::newRow("period unknown") << QStringList{"--period", "fortnight"} << 2
                                        << "--period must be today, yesterday, this-week";
        // The number of days must be from 1 to 3660; this row and the next are the values just
        // outside.
        QTest::newRow("period of 0 days") << QStringList{"--period", "last-0-days"} << 2 << "not \"last-0-days\"";
        QTest::newRow("period of 3661 days") << QStringList{"--period", "last-3661-days"} << 2 << "N from 1 to 3660";
        QTest::newRow("period twice") << QStringList{"--period", "today", "--period", "today"} << 2
                                      << "--period is given more than once";
        QTest::newRow("xlsx without a name") << QStringList{"--xlsx", ""} << 2 << "--xlsx needs a file name";
        QTest::newRow("xlsx and csv on standard output") << QStringList{"--csv", "-", "--xlsx", "-"} << 2
                                                         << "--csv - and --xlsx - cannot both write";
        QTest::newRow("xlsx and pdf on standard output") << QStringList{"--xlsx", "-", "--pdf", "-"} << 2
                                                         << "--pdf - and --xlsx - cannot both write";
        QTest::newRow("unknown csv dialect") << QStringList{"--csv", "-", "--csv-dialect", "excel"} << 2
                                             << "--csv-dialect must be rfc or excel-ru, not \"excel\"";
        QTest::newRow("csv dialect without csv") << QStringList{"--csv-dialect", "rfc"} << 2
                                                 << "--csv-dialect needs --csv";
    }

    void exitStatuses()
    {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, stderrHas);
        QStringList all = {QStringLiteral("report")};
        // A row that brings its own --config must not get a second one, or it would be refused as
        // a repeated option before its real subject was reached.
        if (!args.contains(QStringLiteral("--config")))
            all << QStringLiteral("--config") << m_ini;
        const Run r = runCommand(all + args);
        QCOMPARE(r.status, status);
        QVERIFY2(r.err.contains(stderrHas), qPrintable(r.err));
        // Bad usage runs nothing.
        if (status == 2)
            QCOMPARE(r.out, QString());
    }

    // A company text that names no holding is bad usage; the message quotes the text and
    // lists the holdings when there are few.
    void unknownCompany_data()
    {
        // A company has to be given by its name. Quotes, an ID or blanks around the name are not
        // forgiven, though the case of the letters is, as sqlShowsStatementAndBinds() shows.
        QTest::addColumn<QString>("company");
        QTest::addColumn<int>("extraHoldings");
        QTest::addColumn<QString>("listed");
        const QString two = QStringLiteral("the holdings are: \"ООО «Связь»\", \"АО Телеком\"");
        QTest::newRow("quotes left out") << "ООО Связь" << 0 << two;
        QTest::newRow("empty") << "" << 0 << two;
        QTest::newRow("an ID") << "1" << 0 << two;
        QTest::newRow("blanks around") << " АО Телеком " << 0 << two;
        // The fixture has two holdings, so 8 more make 10, which are still listed, and 9 more make
        // 11, which are only counted.
        QTest::newRow("ten holdings") << "ООО Связь" << 8 << "\"Холдинг 10\"";
        QTest::newRow("eleven holdings") << "ООО Связь" << 9 << "there are 11 holdings";
    }

    void unknownCompany()
    {
        QFETCH(QString, company);
        QFETCH(int, extraHoldings);
        QFETCH(QString, listed);
        QString ini = m_ini;
        QTemporaryDir dir;
        if (extraHoldings > 0) {
            const QString db = dir.filePath(QStringLiteral("holdings.db"));
            // Works on a copy: the fixture's own database must keep its two holdings for the other
            // tests.
            QVERIFY(QFile::copy(m_fx.path(), db));
            {
                // A connection under its own name, in a block of its own: `c` and the query are
                // gone before removeDatabase() is called, as Qt requires.
                QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("holdings"));
                c.setDatabaseName(db);
                QVERIFY(c.open());
                QSqlQuery q(c);
                // New IDs start at 3, after the fixture's two. arg() fills both places, so 8 rows
                // give the holdings 3 to 10.
                for (int i = 0; i < extraHoldings; ++i)
                    QVERIFY(q.exec(QStringLiteral("INSERT INTO vedun_holding VALUES (%1, 'Холдинг %1')").arg(i + 3)));
                c.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("holdings"));
            ini = dir.filePath(QStringLiteral("holdings.ini"));
            QFile f(ini);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The database is named without a folder and sits beside the settings file. The file
            // object ends with this block, which writes its buffer out before the program reads
            // it.
            f.write("[database]\ndriver=QSQLITE\ndatabase=holdings.db\n");
        }
        const Run r = runCommand({QStringLiteral("report"), QStringLiteral("--config"), ini, QStringLiteral("--from"),
                                  QStringLiteral("01.12.2001"), QStringLiteral("--to"), QStringLiteral("07.12.2001"),
                                  QStringLiteral("--company"), company});
        QCOMPARE(r.status, 2);
        QCOMPARE(r.out, QString());
        QVERIFY2(r.err.contains(QStringLiteral("--company \"%1\" names no holding").arg(company)), qPrintable(r.err));
        QVERIFY2(r.err.contains(listed), qPrintable(r.err));
        // Above the limit the message gives the number only, so none of the added names may be in
        // it.
        if (extraHoldings > 8)
            QVERIFY(!r.err.contains(QStringLiteral("Холдинг")));
    }

    // A run that has no company to report on, or a period no statement can name, is bad
    // usage and prints no report: a scheduled job must not mail an empty one as if the
    // exchange had been quiet. Both commands; the rows with status 0 are the edges that run.
    void noSilentEmptyReport_data()
    {
        QTest::addColumn<QString>("holdings"); // the statement that leaves the fixture's holdings
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("stderrHas");
        // Without --company the report is on holding 1, so deleting that one leaves a holding but
        // no default to report on.
        const QString withoutHolding1 = QStringLiteral("DELETE FROM vedun_holding WHERE ID = 1");
        const QString noHoldings = QStringLiteral("DELETE FROM vedun_holding");
        const QStringList week = {"--from", "03.12.2001", "--to", "09.12.2001"};
        const QString noCompany = QStringLiteral(
            "--company is not given and there is no holding 1 to report on; the holdings are: \"АО Телеком\"; "
            "name one with --company\n");
        QTest::newRow("report without holding 1") << withoutHolding1 << QStringList{"report"} + week << 2 << noCompany;
        QTest::newRow("report by days without holding 1")
            << withoutHolding1 << QStringList{"report", "--kind", "day"} + week << 2 << noCompany;
        QTest::newRow("statement without holding 1")
            << withoutHolding1 << QStringList{"report", "--sql"} + week << 2 << noCompany;
        QTest::newRow("traffic without holding 1") << withoutHolding1 << QStringList{"traffic"} + week << 2
                                                   << noCompany;
        QTest::newRow("report without holdings")
            << noHoldings << QStringList{"report"} + week << 2
            << "--company is not given and there is no holding 1 to report on; there are no holdings";
        QTest::newRow("another holding named") << withoutHolding1
                                               << QStringList{"report", "--company", "АО Телеком"} + week << 0
                                               << QString();

        const QString outside = QStringLiteral("runs outside the dates 01.01.0001 to 31.12.9999");
        // The day before 01.01.0001 would be in no year that a four-digit date can name.
        QTest::newRow("report of the day before 01.01.0001")
            << QString() << QStringList{"report", "--period", "yesterday", "--now", "01.01.0001 10:00:00"} << 2
            << "--period \"yesterday\" counted from 01.01.0001 " + outside;
        QTest::newRow("report of the week before the first")
            << QString() << QStringList{"report", "--period", "last-week", "--now", "03.01.0001 10:00:00"} << 2
            << "--period \"last-week\" counted from 03.01.0001 " + outside;
        // 3660 days are a little over 10 years, which from the year 5 goes back past the year 1.
        QTest::newRow("report of 3660 days from year 5")
            << QString() << QStringList{"report", "--kind", "day", "--period", "last-3660-days", "--now",
                                        "01.06.0005 10:00:00"}
            << 2 << outside;
        QTest::newRow("traffic of the month before the first")
            << QString() << QStringList{"traffic", "--period", "last-month", "--now", "15.01.0001 10:00:00"} << 2
            << "--period \"last-month\" counted from 15.01.0001 " + outside;
        // 28 days before 28.01.0001 is the day before 01.01.0001, one day too early. The row below
        // that starts on 29.01 lands exactly on 01.01.0001 and runs.
        QTest::newRow("traffic compared 4 weeks before the first")
            << QString() << QStringList{"traffic", "--from", "28.01.0001", "--to", "31.01.0001", "--compare", "weeks"}
            << 2 << "--compare weeks goes back 4 weeks from 28.01.0001, outside the dates 01.01.0001 to 31.12.9999";
        QTest::newRow("traffic compared a year before the first")
            << QString() << QStringList{"traffic", "--period", "today", "--now", "01.12.0001 10:00:00", "--compare",
                                        "year"}
            << 2 << "--compare year goes back 52 weeks from 01.12.0001";
        QTest::newRow("traffic compared back to the first day")
            << QString() << QStringList{"traffic", "--from", "29.01.0001", "--to", "31.01.0001", "--compare", "weeks"}
            << 0 << QString();
        QTest::newRow("report of the first day") << QString()
                                                 << QStringList{"report", "--period", "today", "--now",
                                                                "01.01.0001 10:00:00"}
                                                 << 0 << QString();
        // The other end of the range: the period may reach 31.12.9999 itself.
        QTest::newRow("report of the last month")
            << QString() << QStringList{"report", "--kind", "day", "--period", "this-month", "--now",
                                        "31.12.9999 23:00:00"}
            << 0 << QString();
    }

    void noSilentEmptyReport()
    {
        QFETCH(QString, holdings);
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, stderrHas);
        QTemporaryDir dir;
        QString ini = m_ini;
        // Rows that leave the holdings as they are use the fixture directly; the others get a
        // changed copy, made as in unknownCompany().
        if (!holdings.isEmpty()) {
            const QString db = dir.filePath(QStringLiteral("holdings.db"));
            QVERIFY(QFile::copy(m_fx.path(), db));
            {
                QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("holdings"));
                c.setDatabaseName(db);
                QVERIFY(c.open());
                QSqlQuery q(c);
                QVERIFY2(q.exec(holdings), qPrintable(q.lastError().text()));
                c.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("holdings"));
            ini = dir.filePath(QStringLiteral("holdings.ini"));
            QFile f(ini);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("[database]\ndriver=QSQLITE\ndatabase=holdings.db\n");
        }
        // The command's name must come before --config, so it is taken off the front of the row's
        // arguments, which leaves only the options to append.
        const QString command = args.takeFirst();
        const Run r = runCommand(QStringList{command, QStringLiteral("--config"), ini} + args);
        QCOMPARE(r.status, status);
        if (status == 0) {
            QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
            QVERIFY(!r.out.isEmpty());
            // The named company's one call of the week is its report.
            if (holdings.isEmpty())
                return;
            // 500 s is 8.33 min; the hour report gives the average over 7 days, 8.33 / 7 = 1.19
            // min, and 0.19 × 60 = 11.4 s is shown as 11.
            QCOMPARE(r.out, QStringLiteral("Среднее за 7 дн.\nВсего отобрано записей: 1\nВсего входящих: 0:1:11\n"
                                           "Всего исходящих: 0:1:11\n"));
            return;
        }
        QCOMPARE(r.out, QString());
        // The message names the command that refused, so a mail from a scheduled job tells which
        // one it was.
        QVERIFY2(r.err.startsWith(QStringLiteral("ats-report %1: ").arg(command)), qPrintable(r.err));
        QVERIFY2(r.err.contains(stderrHas), qPrintable(r.err));
    }

    // No output replaces the database or the settings, however the file is named; the
    // report does not run then. The traffic command shares the check.
    void outputNeverReplacesProtectedFiles_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("file"); // database, settings, or the database's name with a suffix
        QTest::addColumn<QString>("way");
        // Three options, two files and four ways of naming them make 24 rows.
        for (const char *option : {"--csv", "--pdf", "--xlsx"}) {
            for (const char *file : {"database", "settings"}) {
                for (const char *way : {"same path", "relative", "symlink", "hard link"})
                    QTest::addRow("%s %s %s", option, file, way) << "report" << option << file << way;
            }
        }
        // SQLite keeps its journal, its write-ahead log and its shared memory under the database's
        // name with these endings. Writing a report there could harm the database as surely as
        // writing over it.
        for (const char *suffix : {"-journal", "-wal", "-shm"}) {
            QTest::addRow("--csv database%s", suffix) << "report" << "--csv" << QString::fromLatin1(suffix)
                                                      << "same path";
            QTest::addRow("--pdf database%s by a symlink", suffix) << "report" << "--pdf"
                                                                   << QString::fromLatin1(suffix) << "symlink";
        }
        QTest::newRow("traffic --csv database") << "traffic" << "--csv" << "database" << "same path";
        QTest::newRow("traffic --csv settings by a symlink") << "traffic" << "--csv" << "settings" << "symlink";
        QTest::newRow("traffic --pdf database by a hard link") << "traffic" << "--pdf" << "database" << "hard link";
        QTest::newRow("traffic --csv database-wal") << "traffic" << "--csv" << "-wal" << "same path";
        QTest::newRow("traffic --xlsx settings by a hard link") << "traffic" << "--xlsx" << "settings" << "hard link";
        QTest::newRow("traffic --xlsx database-shm by a symlink") << "traffic" << "--xlsx" << "-shm" << "symlink";
    }

    void outputNeverReplacesProtectedFiles()
    {
        QFETCH(QString, command);
        QFETCH(QString, option);
        QFETCH(QString, file);
        QFETCH(QString, way);
        // The file at stake. With an ending it is the database's companion, which may not exist at
        // that moment.
        const QString kept = file == QLatin1String("settings") ? m_ini
                             : file == QLatin1String("database") ? m_fx.path()
                                                                 : m_fx.path() + file;
        const QByteArray before = checksum(kept);
        // Links sit in the fixture's folder: a hard link needs the same file system. Each row
        // has its own: on Windows a hard link to the database cannot go while the fixture
        // holds the database open (no FILE_SHARE_DELETE); it goes with the fixture's folder.
        const QString link = m_fx.dir() + QStringLiteral("/link-%1.out").arg(++m_links);
        QString target = kept;
        if (way == QLatin1String("relative")) {
            // A bare name works because the run below starts in the fixture's folder.
            target = QFileInfo(kept).fileName();
        } else if (way == QLatin1String("symlink")) {
            // Gives an empty text on success, otherwise the reason why no link could be made here,
            // and then the row is skipped. A link to a companion that does not exist simply points
            // at nothing.
            const QString why = symbolicLink(kept, link);
            if (!why.isEmpty())
                QSKIP(qPrintable(why));
            target = link;
        } else if (way == QLatin1String("hard link")) {
#ifdef Q_OS_WIN
            if (!::CreateHardLinkW(QDir::toNativeSeparators(link).toStdWString().c_str(),
                                   QDir::toNativeSeparators(kept).toStdWString().c_str(), nullptr))
                QFAIL(qPrintable(QStringLiteral("CreateHardLinkW: error %1").arg(::GetLastError())));
#else
            QVERIFY(::link(QFile::encodeName(kept).constData(), QFile::encodeName(link).constData()) == 0);
#endif
            target = link;
        }
        const RawRun r = runRaw({command, QStringLiteral("--config"), m_ini, QStringLiteral("--from"),
                                 QStringLiteral("01.12.2001"), QStringLiteral("--to"), QStringLiteral("07.12.2001"),
                                 option, target},
                                Stdout(), m_fx.dir());
        // Noted before the link is removed. An output that was put in the link's place would have
        // left a regular file here.
        const bool linkWasSymlink = QFileInfo(link).isSymLink();
        // Removed before the checks, because a check that fails leaves the function at once and
        // the link would stay in the folder.
        QFile::remove(link);
        QCOMPARE(r.status, 2);
        QVERIFY2(r.err.contains(QStringLiteral("%1 %2 would write over").arg(option, target))
                     && r.err.contains(QLatin1String("choose another file")),
                 qPrintable(r.err));
        QVERIFY(r.out.isEmpty());
        QCOMPARE(checksum(kept), before);
        if (way == QLatin1String("symlink"))
            QVERIFY(linkWasSymlink);
        // A companion that was not there is not made.
        if (file.startsWith(QLatin1Char('-')))
            QVERIFY(!QFileInfo::exists(kept));
    }

    // `>> calls.db` would append the texts to the database.
    void standardOutputOnTheDatabase_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("report") << QStringList{"report"};
        QTest::newRow("traffic --json") << QStringList{"traffic", "--json"};
    }

    void standardOutputOnTheDatabase()
    {
        QFETCH(QStringList, args);
        const QByteArray before = checksum(m_fx.path());
        // Opened for appending, as `>>` does. Opening it afresh would empty the database before
        // the program had a chance to refuse.
        const RawRun r = runRaw(args + QStringList{QStringLiteral("--config"), m_ini},
                                Stdout{Stdout::File, m_fx.path(), true});
        QCOMPARE(r.status, 2);
        QVERIFY2(r.err.contains(QStringLiteral("standard output is %1").arg(m_fx.path())), qPrintable(r.err));
        QCOMPARE(checksum(m_fx.path()), before);
    }

    // A write that fails ends with status 1 and a message naming the file and the reason.
    void failedWrites_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("stdoutTo"); // Stdout::Kind; File is /dev/full
        QTest::addColumn<QString>("named");
        QTest::addColumn<int>("errorNumber");
        const QString device = QStringLiteral("«/dev/full»");
        const QString out = QStringLiteral("стандартный вывод");
#ifndef Q_OS_WIN
        // Every write to this device fails as on a full disk. The rows cover a file named outright
        // and standard output led to it.
        QTest::newRow("--csv /dev/full") << QStringList{"--csv", "/dev/full"} << int(Stdout::Pipe) << device << ENOSPC;
        QTest::newRow("--pdf /dev/full") << QStringList{"--pdf", "/dev/full"} << int(Stdout::Pipe) << device << ENOSPC;
        QTest::newRow("--csv - onto /dev/full") << QStringList{"--csv", "-"} << int(Stdout::File) << out << ENOSPC;
        QTest::newRow("--pdf - onto /dev/full") << QStringList{"--pdf", "-"} << int(Stdout::File) << out << ENOSPC;
        QTest::newRow("--xlsx /dev/full") << QStringList{"--xlsx", "/dev/full"} << int(Stdout::Pipe) << device
                                          << ENOSPC;
        QTest::newRow("--xlsx - onto /dev/full") << QStringList{"--xlsx", "-"} << int(Stdout::File) << out << ENOSPC;
        QTest::newRow("texts onto /dev/full") << QStringList() << int(Stdout::File) << out << ENOSPC;
        QTest::newRow("--sql onto /dev/full") << QStringList{"--sql"} << int(Stdout::File) << out << ENOSPC;
        // Even the help must not end with status 0 when it could not be written.
        QTest::newRow("--help onto /dev/full") << QStringList{"--help"} << int(Stdout::File) << out << ENOSPC;
#endif
        QTest::newRow("texts, standard output closed") << QStringList() << int(Stdout::Closed) << out << badHandle;
        QTest::newRow("--csv -, standard output closed") << QStringList{"--csv", "-"} << int(Stdout::Closed) << out
                                                         << badHandle;
        // "CSV" stands for a file in the test's temporary folder, which does not exist yet when
        // the rows are made.
        QTest::newRow("--csv file, standard output closed")
            << QStringList{"--csv", "CSV"} << int(Stdout::Closed) << out << badHandle;
    }

    void failedWrites()
    {
        QFETCH(QStringList, args);
        QFETCH(int, stdoutTo);
        QFETCH(QString, named);
        QFETCH(int, errorNumber);
        QTemporaryDir dir;
        const QString csv = dir.filePath(QStringLiteral("out.csv"));
        // The match minds the case of letters, so the option --csv itself is left as it is.
        args.replaceInStrings(QStringLiteral("CSV"), csv);
        Stdout to;
        to.kind = Stdout::Kind(stdoutTo);
        // Matters for the rows with Stdout::File.
        to.file = QStringLiteral("/dev/full");
        const RawRun r = runRaw(QStringList{QStringLiteral("report"), QStringLiteral("--config"), m_ini,
                                            QStringLiteral("--kind"), QStringLiteral("day"), QStringLiteral("--from"),
                                            QStringLiteral("01.12.2001"), QStringLiteral("--to"),
                                            QStringLiteral("07.12.2001")}
                                    + args,
                                to);
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains(named) && r.err.contains(reason(errorNumber)), qPrintable(r.err));
#ifndef Q_OS_WIN
        // A program that writes a new file and renames it over the old one could have replaced the
        // device itself; it must still be there.
        QVERIFY(isCharacterDevice("/dev/full"));
#endif
        // With standard output closed, the CSV file still holds the rows and nothing else.
        if (args.contains(csv)) {
            QFile f(csv);
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QByteArray text = f.readAll();
            QVERIFY(text.startsWith("cdate,I,TM I,O,TM O\r\n"));
            // With standard output closed its descriptor is free, and a file opened next could be
            // given it. Texts meant for standard output would then end up among the rows.
            QVERIFY(!text.contains("Всего"));
        }
    }

    // On a full file system a failed write leaves the good files that were there.
    void fullFileSystemKeepsTheOldFiles()
    {
        SmallTmpfs fs;
        // Needs a small file system of its own, which cannot be had everywhere.
        if (!fs.unavailable().isEmpty())
            QSKIP(qPrintable(fs.unavailable()));
        const QString csv = fs.path() + QStringLiteral("/report.csv");
        const QString pdf = fs.path() + QStringLiteral("/report.pdf");
        const QString xlsx = fs.path() + QStringLiteral("/report.xlsx");
        const QStringList args = {QStringLiteral("report"), QStringLiteral("--config"), m_ini, QStringLiteral("--kind"),
                                  QStringLiteral("day"),    QStringLiteral("--from"),   QStringLiteral("01.12.2001"),
                                  QStringLiteral("--to"),   QStringLiteral("07.12.2001")};
        // Puts good files in place while there is still room; their checksums are the measure for
        // what follows.
        const RawRun good = runRaw(args + QStringList{QStringLiteral("--csv"), csv, QStringLiteral("--pdf"), pdf,
                                                      QStringLiteral("--xlsx"), xlsx});
        QCOMPARE(good.status, 0);
        const QByteArray csvBefore = checksum(csv);
        const QByteArray pdfBefore = checksum(pdf);
        const QByteArray xlsxBefore = checksum(xlsx);
        QVERIFY(QFileInfo(csv).size() > 0 && QFileInfo(pdf).size() > 0 && QFileInfo(xlsx).size() > 0);
        QVERIFY(fs.fill());
        for (const auto &[option, file] :
             {std::pair{"--csv", csv}, std::pair{"--pdf", pdf}, std::pair{"--xlsx", xlsx}}) {
            const RawRun r = runRaw(args + QStringList{QLatin1String(option), file});
            // Each format is tried alone, so that each has to report its own failure.
            QCOMPARE(r.status, 1);
            QVERIFY2(r.err.contains(QStringLiteral("«%1»").arg(file)) && r.err.contains(reason(ENOSPC)),
                     qPrintable(r.err));
        }
        QCOMPARE(checksum(csv), csvBefore);
        QCOMPARE(checksum(pdf), pdfBefore);
        QCOMPARE(checksum(xlsx), xlsxBefore);
        // A new file that cannot be written is not left behind half made.
        for (const char *option : {"--pdf", "--xlsx"}) {
            const RawRun r = runRaw(args + QStringList{QLatin1String(option), fs.path() + QStringLiteral("/new.out")});
            QCOMPARE(r.status, 1);
        }
        // The list is compared whole: besides the three reports there is the file that filled the
        // space, and no temporary file may remain from any of the failed runs.
        QCOMPARE(entries(fs.path()), QStringList({QStringLiteral("filler"), QStringLiteral("report.csv"),
                                                  QStringLiteral("report.pdf"), QStringLiteral("report.xlsx")}));
    }

    // `--pdf -` writes the PDF, and only the PDF, to standard output.
    void pdfToStandardOutput()
    {
        QTemporaryDir dir;
        const QString csv = dir.filePath(QStringLiteral("r.csv"));
        // The CSV goes to a file in the same run, which is allowed because only one of the two
        // uses standard output.
        const RawRun r = runRaw({QStringLiteral("report"), QStringLiteral("--config"), m_ini, QStringLiteral("--kind"),
                                 QStringLiteral("day"), QStringLiteral("--from"), QStringLiteral("01.12.2001"),
                                 QStringLiteral("--to"), QStringLiteral("07.12.2001"), QStringLiteral("--pdf"),
                                 QStringLiteral("-"), QStringLiteral("--csv"), csv});
        QCOMPARE(r.status, 0);
        QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
        QVERIFY(r.out.startsWith("%PDF-"));
        // A line end may follow the closing mark, so it is trimmed first. Nothing else may come
        // after the document.
        QVERIFY(r.out.trimmed().endsWith("%%EOF"));
        // "-" must not be taken for a file name.
        QVERIFY(!QFileInfo::exists(QStringLiteral("-")));
        QVERIFY(QFileInfo(csv).size() > 0);
        if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
            QSKIP("poppler-utils are not installed");
        const QString pdf = dir.filePath(QStringLiteral("r.pdf"));
        QFile f(pdf);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The tool reads a file, so the captured bytes are saved first. That it can open them
        // shows that nothing was lost or mixed in on the way.
        f.write(r.out);
        f.close();
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {pdf});
        QVERIFY(info.waitForFinished());
        QCOMPARE(info.exitCode(), 0);
        QVERIFY(QString::fromUtf8(info.readAllStandardOutput()).contains(QLatin1String("842 x 595 pts (A4)")));
    }

    // A command reads the platform plugin and the system's fonts only for a PDF, and the
    // program opens no file of its own at run time: whatever it does, every library it loads
    // is one it links or one of Qt's plugins, none of ours.
    void librariesLoaded_data()
    {
        QTest::addColumn<QStringList>("args"); // after --config
        QTest::addColumn<QString>("command");  // empty: the window
        QTest::addColumn<int>("status");
        const QStringList week{"--from", "03.12.2001", "--to", "09.12.2001"};
        QTest::newRow("report") << week << "report" << 0;
        QTest::newRow("report, CSV") << week + QStringList{"--csv", "-"} << "report" << 0;
        QTest::newRow("report, PDF") << week + QStringList{"--pdf", "-"} << "report" << 0;
        QTest::newRow("report, PDF as --pdf=-") << week + QStringList{"--pdf=-"} << "report" << 0;
        // Long options are also taken with a single dash and with "=". These spellings must lead
        // to the platform plugin being loaded just as --pdf does.
        QTest::newRow("report, PDF as -pdf") << week + QStringList{"-pdf", "-"} << "report" << 0;
        QTest::newRow("report, workbook") << week + QStringList{"--xlsx", "-"} << "report" << 0;
        QTest::newRow("report, workbook as -xlsx=-") << week + QStringList{"-xlsx=-"} << "report" << 0;
        QTest::newRow("report, statement") << week + QStringList{"--sql"} << "report" << 0;
        QTest::newRow("traffic") << week << "traffic" << 0;
        QTest::newRow("traffic, PDF") << week + QStringList{"--pdf", "-"} << "traffic" << 0;
        QTest::newRow("traffic, workbook") << week + QStringList{"--xlsx", "-"} << "traffic" << 0;
        // The bad argument ends the window's run at once with status 2, so nobody has to close a
        // window.
        QTest::newRow("window") << QStringList{"--bogus"} << QString() << 2;
    }

    void librariesLoaded()
    {
#ifdef Q_OS_WIN
        QSKIP("the dynamic loader's trace (LD_DEBUG): Linux only");
#else
        QFETCH(QStringList, args);
        QFETCH(QString, command);
        QFETCH(int, status);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Makes the dynamic loader write each library it loads to standard error. Here, then,
        // standard error is that trace and is not expected to be empty.
        env.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("libs"));
        if (command.isEmpty())
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QStringList all{QStringLiteral("--config"), m_ini};
        if (!command.isEmpty())
            all.prepend(command);
        const RawRun r = runRaw(all + args, Stdout(), QString(), env);
        QCOMPARE(r.status, status);
        if (status == 0)
            QVERIFY(!r.out.isEmpty());
        const QStringList loaded = loadedLibraries(r.err);
        const bool window = command.isEmpty();
        // Tells whether an option is among the arguments in any of its four spellings. For "pdf"
        // these are -pdf, --pdf, and both again followed by "=" and a value.
        const auto asked = [&](const QString &option) {
            const QString dashed = QLatin1Char('-') + option;
            return std::any_of(args.cbegin(), args.cend(), [&](const QString &a) {
                return a == dashed || a == QLatin1Char('-') + dashed || a.startsWith(dashed + QLatin1Char('='))
                    || a.startsWith(QLatin1Char('-') + dashed + QLatin1Char('='));
            });
        };
        const bool pdf = asked(QStringLiteral("pdf"));
        const bool xlsx = asked(QStringLiteral("xlsx"));
        // Libraries the program is linked with, so they are loaded for every row, whatever the
        // command does with them.
        QStringList needed{"libQt6Core.so.6", "libQt6Sql.so.6", "libQt6Gui.so.6", "libQt6Widgets.so.6",
                           "libQt6PrintSupport.so.6", "libxlsxwriter.so.4"};
        if (!window)
            needed << QStringLiteral("libqsqlite.so"); // the window stops at its arguments
        for (const QString &library : needed)
            QVERIFY2(loaded.contains(library), qPrintable(library + QStringLiteral(" not in ") + loaded.join(' ')));
        // The charts are the program's own drawing: no chart library, nor the OpenGL one it
        // would bring.
        for (const QString &library : loaded)
            QVERIFY2(!library.startsWith(QLatin1String("libats-report")) && !library.startsWith(QLatin1String("ats_")) &&
                         !library.startsWith(QLatin1String("libQt6Charts")) &&
                         !library.startsWith(QLatin1String("libQt6OpenGL")),
                     qPrintable(library + QStringLiteral(" in ") + loaded.join(' ')));
        // The checks below are about the commands' output and plugins; the window has its platform
        // set by the environment above.
        if (window)
            return;
        // A command reads the platform and the system's fonts only for a PDF.
        QVERIFY2(loaded.contains(QStringLiteral("libqoffscreen.so")) == pdf, qPrintable(loaded.join(' ')));
        if (pdf)
            QVERIFY(r.out.startsWith("%PDF-"));
        if (xlsx)
            QVERIFY(r.out.startsWith("PK"));
    #endif
    }

    // The program alone, copied into a folder of its own, writes every output: it needs no
    // other file of its own.
    void theProgramAlone()
    {
        QTemporaryDir dir;
#ifdef Q_OS_WIN
        const QString name = QStringLiteral("ats-report.exe");
#else
        const QString name = QStringLiteral("ats-report");
#endif
        const QString program = dir.filePath(name);
        // Copied away from the build folder, so that nothing lying beside the original can be
        // found by chance.
        QVERIFY(QFile::copy(QStringLiteral(ATS_BINARY_DIR "/") + name, program));
        // Makes sure that the copy may be run, whatever rights the copying left it.
        QVERIFY(QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner));
        const QString pdf = dir.filePath(QStringLiteral("r.pdf"));
        const QStringList week{QStringLiteral("report"), QStringLiteral("--config"), m_ini, QStringLiteral("--from"),
                               QStringLiteral("03.12.2001"), QStringLiteral("--to"), QStringLiteral("09.12.2001")};
        // `sniff` is what standard output must show. Where it is empty, the document went to the
        // file and that is looked at instead.
        const struct { QStringList extra; QByteArray sniff; } cases[] = {
            {{}, "Всего отобрано записей:"},
            {{QStringLiteral("--pdf"), pdf}, QByteArray()},
            {{QStringLiteral("--xlsx"), QStringLiteral("-")}, "PK"},
        };
        for (const auto &c : cases) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            // Avoids Qt's warning about a missing runtime folder, since standard error has to be
            // empty below.
            env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.path());
            QProcess p;
            p.setProcessEnvironment(env);
            p.start(program, week + c.extra);
            QVERIFY(p.waitForFinished(60000));
            const QByteArray out = p.readAllStandardOutput();
            QCOMPARE(p.exitCode(), 0);
            QVERIFY2(p.readAllStandardError().isEmpty(), qPrintable(c.extra.join(' ')));
            if (c.sniff.isEmpty()) {
                QFile written(pdf);
                QVERIFY(written.open(QIODevice::ReadOnly));
                QVERIFY(written.read(5) == "%PDF-");
            } else {
                // The workbook must begin the output, but the text is only searched for: in the
                // hour report the line with the average comes before it.
                QVERIFY2(c.sniff == "PK" ? out.startsWith(c.sniff) : out.contains(c.sniff), out.left(200).constData());
            }
        }
    }

    // The program loads no file of its own at run time, so none that someone else put where
    // a careless program would look for its parts is ever run: not beside the program, not
    // in ../lib/ats-report (the installed layout, which anyone may make beside a build folder
    // in /tmp), not in the working folder. The window, a PDF and a workbook all run.
    void ownFilesOnlyFromTheProgramsPlace_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("stderrHas");
        const QStringList week{QStringLiteral("report"), QStringLiteral("--from"), QStringLiteral("03.12.2001"),
                               QStringLiteral("--to"), QStringLiteral("09.12.2001")};
        // An unknown argument ends the window's run without a display or a user, yet late enough
        // for the program to have looked for its parts.
        QTest::newRow("window") << QStringList{QStringLiteral("--bogus")} << 2 << "unknown argument --bogus";
        QTest::newRow("PDF") << week + QStringList{QStringLiteral("--pdf"), QStringLiteral("PDF")} << 0 << QString();
        QTest::newRow("xlsx") << week + QStringList{QStringLiteral("--xlsx"), QStringLiteral("-")} << 0 << QString();
    }

    void ownFilesOnlyFromTheProgramsPlace()
    {
#ifdef Q_OS_WIN
        QSKIP("modules planted in the installed layout (../lib/ats-report): Linux only; on Windows the program's folder is its own");
#else
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, stderrHas);
        QTemporaryDir dir;
        const QString build = dir.filePath(QStringLiteral("build"));
        // Seen from the program's folder this is ../lib/ats-report.
        const QString lib = dir.filePath(QStringLiteral("lib/ats-report"));
        const QString work = dir.filePath(QStringLiteral("work"));
        QVERIFY(QDir().mkpath(build) && QDir().mkpath(lib) && QDir().mkpath(work));
        const QString program = build + QStringLiteral("/ats-report");
        QVERIFY(QFile::copy(QStringLiteral(ATS_BINARY_DIR "/ats-report"), program));
        QVERIFY(QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner));
        // Under every name a part of the program ever had, in each of those places.
        const QString marker = dir.filePath(QStringLiteral("planted-ran"));
        for (const QString &folder : {build, lib, work}) {
            for (const char *module : {"libats-report-window.so", "libats-report-charts.so", "libats-report-preview.so"})
                QVERIFY(QFile::copy(QStringLiteral(ATS_PLANTED_MODULE), folder + QLatin1Char('/') + QLatin1String(module)));
            QFile documents(folder + QStringLiteral("/ats-report-documents"));
            QVERIFY(documents.open(QIODevice::WriteOnly));
            // The script leaves its mark by creating the file that the environment variable names.
            // It exits with 0, so a program that ran it would not notice anything amiss, and the
            // mark is what gives it away.
            documents.write("#!/bin/sh\n: >\"$ATS_PLANTED_MARKER\"\nexit 0\n");
            documents.close();
            QVERIFY(documents.setPermissions(documents.permissions() | QFileDevice::ExeOwner));
        }

        const QString pdf = dir.filePath(QStringLiteral("r.pdf"));
        // Anchored at both ends, so only the argument that is exactly "PDF" is replaced.
        args.replaceInStrings(QRegularExpression(QStringLiteral("^PDF$")), pdf);
        args << QStringLiteral("--config") << m_ini;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ATS_PLANTED_MARKER"), marker);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.path());
        QProcess p;
        p.setProcessEnvironment(env);
        // The third place with planted files is the folder the program is started in.
        p.setWorkingDirectory(work);
        p.start(program, args);
        QVERIFY(p.waitForFinished(60000));
        const QString err = QString::fromUtf8(p.readAllStandardError());
        const QByteArray out = p.readAllStandardOutput();
        // Checked before the status, so that a planted file that ran is named as the cause,
        // whatever else went wrong after it.
        QVERIFY2(!QFileInfo::exists(marker), "a planted file was run");
        QCOMPARE(p.exitCode(), status);
        QVERIFY2(err.contains(stderrHas), qPrintable(err));
        if (args.contains(pdf))
            QVERIFY(QFileInfo(pdf).size() > 0);
        if (args.contains(QStringLiteral("--xlsx")))
            QVERIFY(out.startsWith("PK"));
    #endif
    }

    // Under cron (no session, so no XDG_RUNTIME_DIR) a PDF that is written says nothing on
    // standard error, which cron would mail.
    void quietWithoutASession_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("toStdout");
        const QStringList week{QStringLiteral("--from"), QStringLiteral("03.12.2001"), QStringLiteral("--to"),
                               QStringLiteral("09.12.2001")};
        QTest::newRow("report to a file") << QStringList{"report", "--kind", "day"} + week << false;
        QTest::newRow("report to standard output") << QStringList{"report"} + week << true;
        QTest::newRow("traffic") << QStringList{"traffic"} + week << false;
    }

    void quietWithoutASession()
    {
#ifdef Q_OS_WIN
        QSKIP("a run from cron, with its bare environment: Linux only");
#else
        QFETCH(QStringList, args);
        QFETCH(bool, toStdout);
        QTemporaryDir home;
        const QString pdf = home.filePath(QStringLiteral("r.pdf"));
        // Starts empty and gets only these four variables, so nothing of the test's own session
        // reaches the program: no display, no platform, no runtime folder.
        QProcessEnvironment cron;
        cron.insert(QStringLiteral("HOME"), home.path());
        cron.insert(QStringLiteral("LOGNAME"), QStringLiteral("ats"));
        cron.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
        cron.insert(QStringLiteral("SHELL"), QStringLiteral("/bin/sh"));
        args << QStringLiteral("--config") << m_ini << QStringLiteral("--pdf")
             << (toStdout ? QStringLiteral("-") : pdf);
        // Goes through runSetUp(), which hands on exactly the environment it is given.
        const RawRun r = runSetUp(QStringLiteral(ATS_BINARY_DIR "/ats-report"), args, cron);
        QCOMPARE(r.status, 0);
        QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
        if (toStdout)
            QVERIFY(r.out.startsWith("%PDF-"));
        else
            QVERIFY(QFileInfo(pdf).size() > 0);
    #endif
    }

    // A reader that is gone before anything is written (`| head` that has had enough) fails
    // the write: status 1 and the reason, never an end by SIGPIPE without a word.
    void readerGoneEarly_data()
    {
        QTest::addColumn<QStringList>("args");
        const QStringList week{QStringLiteral("report"), QStringLiteral("--from"), QStringLiteral("03.12.2001"),
                               QStringLiteral("--to"), QStringLiteral("09.12.2001")};
        QTest::newRow("csv") << week + QStringList{"--csv", "-"};
        QTest::newRow("pdf") << week + QStringList{"--pdf", "-"};
        QTest::newRow("xlsx") << week + QStringList{"--xlsx", "-"};
        QTest::newRow("texts") << week;
        // Not only the report command: the rule also covers the JSON of the traffic command.
        QTest::newRow("traffic json") << QStringList{"traffic", "--from", "03.12.2001", "--to", "09.12.2001", "--json"};
    }

    void readerGoneEarly()
    {
        QFETCH(QStringList, args);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QDir::tempPath());
#ifdef Q_OS_WIN
        const RawRun r = runIntoClosedPipe(QStringLiteral(ATS_BINARY_DIR "/ats-report"),
                                           args + QStringList{QStringLiteral("--config"), m_ini}, env);
#else
        const RawRun r = runSetUp(QStringLiteral(ATS_BINARY_DIR "/ats-report"),
                                  args + QStringList{QStringLiteral("--config"), m_ini}, env, [] {
                                      // Runs in the child before exec. Closing the read end leaves
                                      // a pipe without a reader as standard output, so the first
                                      // write fails however quick the program is. With a real
                                      // reader that quits, the outcome would depend on timing.
                                      int ends[2];
                                      if (::pipe(ends) == 0) {
                                          ::close(ends[0]);
                                          ::dup2(ends[1], STDOUT_FILENO);
                                          ::close(ends[1]);
                                      }
                                  });
#endif
        // runSetUp() has put SIGPIPE back to its default, which kills the process. The program has
        // to deal with the signal itself to reach status 1; otherwise the status here would be -1.
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains(QStringLiteral("Не удалось записать стандартный вывод: ") + reason(readerGone)),
                 qPrintable(r.err));
    }

    // With less memory than a report needs (a ulimit, a cgroup) the command ends with status
    // 1 and says so, and writes no output. The limit lies between the least at which the
    // program starts and the least at which this report succeeds.
    void outOfMemory_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("output");
        // Some 36500 days with a row each make a long document, which takes clearly more memory
        // than merely starting the program.
        const QStringList years{QStringLiteral("report"), QStringLiteral("--kind"), QStringLiteral("day"),
                                QStringLiteral("--from"), QStringLiteral("01.01.1927"), QStringLiteral("--to"),
                                QStringLiteral("20.12.2026")};
        QTest::newRow("pdf") << years + QStringList{"--pdf", "OUT"} << "r.pdf";
        QTest::newRow("pdf to standard output") << years + QStringList{"--pdf", "-"} << QString();
    }

    void outOfMemory()
    {
#ifdef Q_OS_WIN
        QSKIP("an address-space limit (setrlimit): Linux only");
#else
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("AddressSanitizer reserves more address space than any limit leaves");
#endif
        QFETCH(QStringList, args);
        QFETCH(QString, output);
        QTemporaryDir dir;
        const QString db = dir.filePath(QStringLiteral("years.db"));
        QProcess demo;
        // The calls are made up to match: 36500 days that end on 20.12.2026, one call a day.
        demo.start(QStringLiteral(ATS_DEMO_DB_PROGRAM), {QStringLiteral("--output"), db, QStringLiteral("--days"),
                                                         QStringLiteral("36500"), QStringLiteral("--calls-per-day"),
                                                         QStringLiteral("1"), QStringLiteral("--today"),
                                                         QStringLiteral("20.12.2026")});
        QVERIFY(demo.waitForFinished(120000));
        QCOMPARE(demo.exitCode(), 0);
        const QString ini = dir.filePath(QStringLiteral("years.ini"));
        QFile f(ini);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[database]\ndriver=QSQLITE\ndatabase=years.db\n");
        f.close();
        // Empty for the row that writes to standard output. That row has no "OUT" among its
        // arguments, so the replacement below changes nothing in it.
        const QString out = output.isEmpty() ? QString() : dir.filePath(output);
        args.replaceInStrings(QRegularExpression(QStringLiteral("^OUT$")), out);
        args << QStringLiteral("--config") << ini;

        const qint64 ample = 4096;
        // The searches below take it for granted that the run succeeds at this upper limit.
        QVERIFY(runLimited(args, ample).status == 0);
        if (!out.isEmpty())
            QFile::remove(out);
        // 127: the dynamic loader could not map the program's libraries, before any of it ran.
        const qint64 starts = leastLimit(args, 16, ample, [](const RawRun &r) { return r.status != 127; });
        // Starts from the limit just found, since below it the program does not even start.
        const qint64 succeeds = leastLimit(args, starts, ample, [](const RawRun &r) { return r.status == 0; });
        // The successful runs of the search have written the file. It has to go, or the check at
        // the end would find it and blame the failed run.
        if (!out.isEmpty())
            QFile::remove(out);
        // The run below is made half-way between the two limits. With at least 16 MB between them
        // it stays 8 MB from either, so small differences from run to run do not move it across.
        QVERIFY2(succeeds - starts >= 16, qPrintable(QStringLiteral("starts at %1 MB, succeeds at %2 MB")
                                                          .arg(starts).arg(succeeds)));
        const RawRun r = runLimited(args, (starts + succeeds) / 2);
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains(QStringLiteral("Недостаточно памяти")), qPrintable(r.err));
        // Nothing may have gone out before the failure: half a document on standard output could
        // not be taken back.
        QVERIFY(r.out.isEmpty());
        if (!out.isEmpty())
            QVERIFY(!QFileInfo::exists(out));
    #endif
    }

    // The window as users start it draws its chart once it is shown, and builds nothing of
    // the print preview until it prints: the program's first calls of the painter's path
    // drawing (the chart painter's lines) and of the preview's constructor, which the dynamic
    // loader binds as they are made (data is bound at load).
    void windowBuildsItsChart()
    {
#ifdef Q_OS_WIN
        QSKIP("the dynamic loader's trace (LD_DEBUG): Linux only");
#else
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Makes the dynamic loader write a line for each symbol it binds. A function bound at its
        // first call shows up only once the program has really called it.
        env.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("bindings"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QProcess p;
        p.setProcessEnvironment(env);
        // The arguments are in order and there is no command, so the window opens and stays until
        // it is killed below.
        p.start(QStringLiteral(ATS_BINARY_DIR "/ats-report"), {QStringLiteral("--config"), m_ini});
        QVERIFY(p.waitForStarted());
        // "binding file PROGRAM [0] to LIBRARY [0]: normal symbol `NAME' ..."
        const auto programCalls = [](const QString &err, const char *library, const char *symbol) {
            const QString from = QStringLiteral("/ats-report [0] to ");
            // Only the beginning of the symbol is given, after the opening quote mark, so every
            // overload matches, and for a constructor every variant the compiler may call.
            const QString name = QLatin1Char('`') + QLatin1String(symbol);
            for (const QStringView line : QStringView(err).split(QLatin1Char('\n'))) {
                if (line.contains(from) && line.contains(QLatin1String(library)) && line.contains(name))
                    return true;
            }
            return false;
        };
        QString err;
        QElapsedTimer waited;
        waited.start();
        // Stops as soon as the chart is drawn, when the program has ended, or after 30 s. The
        // whole text gathered so far is searched each time, because a line may arrive in pieces.
        while (!programCalls(err, "libQt6Gui.so.6", "_ZN8QPainter8drawPath") && p.state() == QProcess::Running &&
               waited.elapsed() < 30000) {
            p.waitForReadyRead(200);
            err += QString::fromLocal8Bit(p.readAllStandardError());
        }
        // Noted before the kill, as afterwards it could not be told whether the window had been up
        // or had ended by itself.
        const bool running = p.state() == QProcess::Running;
        p.kill();
        p.waitForFinished();
        // The trace is very long; its last 2000 characters are enough to show how it ended.
        QVERIFY2(running, qPrintable(err.right(2000)));
        QVERIFY2(programCalls(err, "libQt6Gui.so.6", "_ZN8QPainter8drawPath"), qPrintable(err.right(2000)));
        QVERIFY(!programCalls(err, "libQt6PrintSupport.so.6", "_ZN19QPrintPreviewWidgetC"));
        QVERIFY(!err.contains(QStringLiteral("График не строится")));
    #endif
    }

    // Without a display the window says so and ends with status 1, where Qt would abort.
    void windowWithoutDisplay_data()
    {
        QTest::addColumn<QString>("platform"); // QT_QPA_PLATFORM; empty: not set
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("stderrHas");
#ifndef Q_OS_WIN
        // X11 and Wayland only: a window on Windows always has the user's desktop.
        QTest::newRow("no platform, no display") << QString() << QStringList() << 1 << "нет дисплея";
        QTest::newRow("xcb, no DISPLAY") << "xcb" << QStringList() << 1 << "QT_QPA_PLATFORM=xcb";
#endif
        // Offscreen needs no display: the window's own argument check is reached.
        QTest::newRow("offscreen") << "offscreen" << QStringList{"--bogus"} << 2 << "unknown argument --bogus";
    }

    void windowWithoutDisplay()
    {
        QFETCH(QString, platform);
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, stderrHas);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // All three are removed, or a test run from a desktop would find the display there. The
        // platform is then set again for the rows that name one.
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QLatin1String(name));
        if (!platform.isEmpty())
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
        const Run r = runCommand(QStringList{QStringLiteral("--config"), m_ini} + args, env);
        QCOMPARE(r.status, status);
        QVERIFY2(r.err.contains(stderrHas), qPrintable(r.err));
    }

    void missingDatabaseEndsWithStatus1()
    {
        QTemporaryDir dir;
        const QString ini = dir.path() + QStringLiteral("/x.ini");
        QFile f(ini);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[database]\ndriver=QSQLITE\ndatabase=missing.db\n");
        f.close();
        // No period and no kind are given: the defaults have to do, so the missing database is
        // what ends the run.
        const Run r = runCommand({QStringLiteral("report"), QStringLiteral("--config"), ini});
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains(QLatin1String("missing.db")), qPrintable(r.err));
        // SQLite creates a database file that is not there when it opens it in the usual way. A
        // mistyped name must not leave an empty database behind.
        QVERIFY(!QFileInfo::exists(dir.path() + QStringLiteral("/missing.db")));
    }

    // File names are bytes: one that is no UTF-8 is written, read and named as it is.
    void namesKeptAsGiven_data()
    {
        QTest::addColumn<QByteArray>("option");
        QTest::addColumn<QByteArray>("sniff"); // how the written file begins
        // The run has no --kind, so the rows are those of the hour report, and this is the first
        // letter of their heading line.
        QTest::newRow("csv") << QByteArray("--csv") << QByteArray("H");
        QTest::newRow("pdf") << QByteArray("--pdf") << QByteArray("%PDF");
        QTest::newRow("xlsx") << QByteArray("--xlsx") << QByteArray("PK");
    }

    void namesKeptAsGiven()
    {
#ifdef Q_OS_WIN
        QSKIP("file names that are no UTF-8: Linux only (Windows names are UTF-16)");
#else
        QFETCH(QByteArray, option);
        QFETCH(QByteArray, sniff);
        QTemporaryDir dir;
        // A folder named in KOI8-R ("отчёт") holds the settings and, by a relative name, the
        // database; the outputs are two names apart only in a byte that is no UTF-8.
        const QByteArray folder = QFile::encodeName(dir.path()) + "/\xcf\xd4\xde\xa3\xd4";
        QVERIFY(::mkdir(folder.constData(), 0700) == 0);
        // QTemporaryDir cannot remove names that are no UTF-8.
        const auto removeFolder = qScopeGuard([folder] {
            // A folder can only be removed when it is empty, so its files go first. The guard is
            // made after the temporary folder and so runs before that one is cleaned up, also when
            // a check ends the test early.
            for (const QByteArray &name : namesIn(folder))
                ::unlink((folder + '/' + name).constData());
            ::rmdir(folder.constData());
        });
        // QFile takes its names as QString, which cannot hold this folder's name, so the copy is
        // made under a plain name and then moved by its bytes.
        QVERIFY(QFile::copy(m_fx.path(), dir.filePath(QStringLiteral("calls.db"))));
        QVERIFY(::rename(QFile::encodeName(dir.filePath(QStringLiteral("calls.db"))).constData(),
                         (folder + "/calls.db").constData()) == 0);
        const QByteArray ini = folder + "/ats.ini";
        {
            // Written with system calls for the same reason. O_EXCL makes the test fail if the
            // file is already there.
            const int fd = ::open(ini.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
            QVERIFY(fd >= 0);
            const QByteArray text("[database]\ndriver=QSQLITE\ndatabase=calls.db\n");
            QCOMPARE(::write(fd, text.constData(), size_t(text.size())), ssize_t(text.size()));
            ::close(fd);
        }
        const QList<QByteArray> base = {"report", "--config", ini, "--from", "01.12.2001", "--to", "07.12.2001"};
        // If the name went through UTF-8 decoding, both stray bytes would turn into the same
        // replacement character and the second output would land on the first.
        const QByteArray first = folder + "/bad\xff.out";
        const QByteArray second = folder + "/bad\xfe.out";
        const RawRun a = runBytes(base + QList<QByteArray>{option, first});
        QVERIFY2(a.status == 0, qPrintable(a.err));
        const RawRun b = runBytes(base + QList<QByteArray>{option, second});
        QVERIFY2(b.status == 0, qPrintable(b.err));
        // Exactly these four names, in byte order: two separate outputs, and no misnamed or
        // temporary file beside them.
        QCOMPARE(namesIn(folder), (QList<QByteArray>{"ats.ini", "bad\xfe.out", "bad\xff.out", "calls.db"}));
        for (const QByteArray &name : {first, second}) {
            const int fd = ::open(name.constData(), O_RDONLY);
            QVERIFY(fd >= 0);
            // Reads only as many bytes as the expected beginning has; a shorter file fails the
            // comparison of the counts.
            QByteArray head(int(sniff.size()), '\0');
            QCOMPARE(::read(fd, head.data(), size_t(head.size())), ssize_t(head.size()));
            ::close(fd);
            QCOMPARE(head, sniff);
        }
    #endif
    }

    // A message names such a file without its stray bytes reaching the terminal raw.
    void strayBytesInMessages()
    {
#ifdef Q_OS_WIN
        QSKIP("arguments that are no UTF-8: Linux only (Windows passes UTF-16)");
#else
        // The stray byte and the escape character each come out as U+FFFD. What remains, "[2J", is
        // harmless text, whereas together with the escape it would clear a terminal.
        const RawRun r = runBytes({"report", "--config", "/nonexistent/\xff\x1b[2J.ini"});
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains(QStringLiteral("/nonexistent/\uFFFD\uFFFD[2J.ini")), qPrintable(r.err));
    #endif
    }

    void help()
    {
        // Help and version need no settings: none of these runs is given --config, and all must
        // end with status 0.
        const Run a = runCommand({QStringLiteral("--help")});
        QCOMPARE(a.status, 0);
        QVERIFY(a.out.contains(QLatin1String("report")));
        const Run b = runCommand({QStringLiteral("report"), QStringLiteral("--help")});
        QCOMPARE(b.status, 0);
        QVERIFY(b.out.contains(QLatin1String("--kind")));
        const Run v = runCommand({QStringLiteral("--version")});
        QCOMPARE(v.status, 0);
        QCOMPARE(v.out, QStringLiteral("ats-report " ATS_VERSION "\n"));
    }
};

QTEST_MAIN(tst_ReportCommand)
#include "tst_reportcommand.moc"
