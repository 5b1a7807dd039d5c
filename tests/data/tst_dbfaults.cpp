// SPDX-License-Identifier: GPL-3.0-or-later
// Database faults end in a clear message and never in a crash or a hang; start-up faults
// end the command with status 1, later ones leave the window working. The database file
// is never written, and the password never shows.
#include "app/window/DateEdit.h"
#include "app/window/TForm1.h"
#include "data/Connector.h"
#include "data/ErrorDisplay.h"
#include "data/Settings.h"
#include "data/TDMC.h"
#include "data/gui/LoginDialog.h"
#include "report/Clock.h"

#include "../common/FixtureDb.h"
#include "../common/TestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include <thread>

#ifdef Q_OS_WIN
#include "WindowsAccess.h"
#else
#include <unistd.h>
#endif

namespace {

// Seven days, both ends included, that hold both calls of addCalls (3 and 5 December). Commands
// get it appended, so a day report over it lists 7 records, one for each day.
const QStringList Period = {QStringLiteral("--from"), QStringLiteral("01.12.2001"), QStringLiteral("--to"),
                            QStringLiteral("07.12.2001")};

// Every file of a folder with the hash of its bytes.
QMap<QString, QByteArray> snapshot(const QString &dir)
{
    // The map sorts by file name, so two snapshots compare equal whatever order the folder is
    // listed in. Contents count, timestamps do not, and subfolders are not entered.
    QMap<QString, QByteArray> m;
    for (const QFileInfo &fi : QDir(dir).entryInfoList(QDir::Files | QDir::Hidden)) {
        QFile f(fi.absoluteFilePath());
        // A file that cannot be opened is left out of the map, so in a comparison it looks the
        // same as a file that is gone.
        if (f.open(QIODevice::ReadOnly))
            m.insert(fi.fileName(), QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256));
    }
    return m;
}

// Adds two calls whose numbers the tests below rely on: 3 December, hour 10, with 3725 s in and 61
// s out, and 5 December, hour 0, with 90 s in and 30 s out. The second one carries trunk 20, which
// reportFaults filters on. An hour report over Period therefore has two rows.
void addCalls(FixtureDb &fx)
{
    fx.addStandardLists();
    fx.addCall(QStringLiteral("2001-12-03 10:00:00"), 3725, 61);
    fx.addCall(QStringLiteral("2001-12-05 00:00:00"), 90, 30, 1, 20);
}

} // namespace

// Drives the program in two ways: as a command through runCommand, judged by status, output and
// error text, and as a TForm1 on a TDMC in this process, judged by what RecordingErrors collected.
// Tests with a fixture build their own, so they do not depend on each other's order. QVERIFY,
// QCOMPARE and QSKIP return from the slot at once, so whatever must be undone has to be undone
// before the check or by a destructor.
class tst_DbFaults : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        // A fixed time makes code here that asks Clock independent of the day the tests run.
        Clock::set(QDateTime(QDate(2026, 12, 20), QTime(10, 15, 30)));
    }

    // A broken file or schema: the command ends with status 1 and says what is wrong.
    void startUpFaults_data()
    {
        // A fault is either a plain word or a prefix with an object name, such as "drop:ATS_DB".
        // The second column is text the error must contain, compared without regard to case.
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("errorHas");
        QTest::newRow("file missing") << "missing" << "не найден";
        // "not a database" and, in the next two rows, "malformed" are SQLite's own words, so these
        // rows also check that the driver's message reaches the user.
        QTest::newRow("not a database") << "text" << "not a database";
        QTest::newRow("truncated") << "truncated" << "malformed";
        QTest::newRow("schema page overwritten") << "corrupt" << "malformed";
        QTest::newRow("no v_ats_2") << "drop:v_ats_2" << "v_ats_2";
        QTest::newRow("no ATS_DB") << "drop:ATS_DB" << "ATS_DB";
        QTest::newRow("no vedun_holding") << "drop:vedun_holding" << "vedun_holding";
        QTest::newRow("no id_company column") << "column:id_company" << "id_company";
    }

    // Builds a sound database, moves a copy beside a fresh settings file, damages the copy as the
    // row asks and runs one report on it. Schema faults are made while the fixture is built, file
    // faults afterwards on the copy.
    void startUpFaults()
    {
        QFETCH(QString, fault);
        QFETCH(QString, errorHas);
        // Names the objects the fixture is to leave out. For "drop:ATS_DB" the prefix is 5
        // characters long, so mid(5) gives "ATS_DB". The "column:" row leaves out v_ats_2 because
        // it creates its own version of that table below, without id_company.
        QStringList skip;
        if (fault.startsWith(QLatin1String("drop:")))
            skip << fault.mid(5);
        if (fault.startsWith(QLatin1String("column:")))
            skip << QStringLiteral("v_ats_2");
        QString path;
        {
            FixtureDb fx(skip);
            if (fault.startsWith(QLatin1String("column:")))
                fx.exec(QStringLiteral("CREATE TABLE v_ats_2 (cdate TEXT, hon INTEGER, dayofweek INTEGER,"
                                       " start_time TEXT, inp REAL, outp REAL)"));
            // The standard lists go in only when neither ATS_DB nor vedun_holding was left out.
            if (!skip.contains(QStringLiteral("ATS_DB")) && !skip.contains(QStringLiteral("vedun_holding")))
                fx.addStandardLists();
            path = fx.path();
            // The fixture's folder goes with it; the file moves to a folder of our own.
            m_dir = std::make_unique<QTemporaryDir>();
            // The copy has to be made inside this block, while the fixture and its folder still
            // exist.
            QVERIFY(QFile::copy(path, m_dir->path() + QStringLiteral("/fixture.db")));
        }
        // From here on path means the copy; the fixture's own path is no longer valid.
        path = m_dir->path() + QStringLiteral("/fixture.db");
        const QString ini = m_dir->path() + QStringLiteral("/ats.ini");
        QFile iniFile(ini);
        QVERIFY(iniFile.open(QIODevice::WriteOnly));
        // The database is given by bare name, which works because the copy lies in the same folder
        // as this settings file.
        iniFile.write("[database]\ndriver=QSQLITE\ndatabase=fixture.db\n");
        iniFile.close();

        QFile db(path);
        if (fault == QLatin1String("missing")) {
            QVERIFY(db.remove());
        } else if (fault == QLatin1String("text")) {
            // Truncate drops the old contents first, so no SQLite header is left at the start of
            // the file.
            QVERIFY(db.open(QIODevice::WriteOnly | QIODevice::Truncate));
            db.write("[database]\nthis is no database at all, only some text that is long enough\n");
        } else if (fault == QLatin1String("truncated")) {
            // The first half keeps the file header, so SQLite still takes the file for a database
            // and only then finds pages missing.
            QVERIFY(db.resize(db.size() / 2));
        } else if (fault == QLatin1String("corrupt")) {
            QVERIFY(db.open(QIODevice::ReadWrite));
            // The first 100 bytes are SQLite's file header and stay intact, otherwise this would
            // be the "not a database" case again. The 3996 bytes after them reach offset 4096, the
            // end of a first page of SQLite's default size, where the schema table starts.
            db.seek(100);
            db.write(QByteArray(3996, '\xA5'));
        }
        // Closing flushes the damage to disk before the command opens the file.
        db.close();

        const Run r = runCommand(QStringList{QStringLiteral("report"), QStringLiteral("--config"), ini} + Period);
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains(errorHas, Qt::CaseInsensitive), qPrintable(r.err));
        QVERIFY(r.out.isEmpty());
        // A journal beside the database would mean that the command had begun to write to it.
        QVERIFY(!QFileInfo::exists(path + QStringLiteral("-journal")));
        // SQLite creates a missing file when it opens one for writing, so the command must not
        // leave an empty database where the user expected a real one.
        if (fault == QLatin1String("missing"))
            QVERIFY2(!QFileInfo::exists(path), "a missing database was created");
    }

    void unreadableFile()
    {
        FixtureDb fx;
        fx.addStandardLists();
        // The settings file is written first and keeps its permissions; only the database is
        // closed to reading.
        const QString ini = fx.writeConfig();
#ifdef Q_OS_WIN
        // An empty access list: nobody may open it; its owner may still change the list.
        const QString ownerOnly = QStringLiteral("D:P(A;;FA;;;%1)").arg(WindowsAccess::userSid());
        QCOMPARE(WindowsAccess::setAccessList(fx.path(), QStringLiteral("D:P")), DWORD(ERROR_SUCCESS));
        const auto restore = [&] { WindowsAccess::setAccessList(fx.path(), ownerOnly); };
        // Windows keeps to the list; Wine may not.
        const char *readsAnyway = "Wine opens the file whatever its access list";
        const bool mayReadAnyway = WindowsAccess::underWine();
#else
        QVERIFY(QFile::setPermissions(fx.path(), QFileDevice::Permissions()));
        const auto restore = [&] { QFile::setPermissions(fx.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner); };
        const char *readsAnyway = "this user reads files whatever their permissions (root)";
        // Root ignores permission bits, so on POSIX a file that still opens leads to a skip and
        // not to a failure.
        const bool mayReadAnyway = true;
#endif
        // Tries the file from this process first, because the expected error can only come up if
        // the restriction really holds for the current user.
        QFile probe(fx.path());
        if (probe.open(QIODevice::ReadOnly)) {
            probe.close();
            // Access is given back before QSKIP or QFAIL leaves the function.
            restore();
            if (mayReadAnyway)
                QSKIP(readsAnyway);
            QFAIL("the file opens whatever its access list");
        }
        const Run r = runCommand(QStringList{QStringLiteral("report"), QStringLiteral("--config"), ini} + Period);
        // Restored before the checks, since a failed one returns at once and would leave the file
        // closed to everyone.
        restore();
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains(QLatin1String("unable to open"), Qt::CaseInsensitive), qPrintable(r.err));
    }

    // Faults that only a report meets: the command says so, the window shows it and the
    // next good report works.
    void reportFaults_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("errorHas");
        // Kind 1 is the day report and 0 the hour report, as kindArg below translates them.
        QTest::newRow("no v_days, day report") << "drop:v_days" << 1 << "v_days";
        QTest::newRow("no hon column, hour report") << "column:hon" << 0 << "hon";
    }

    // Meets the same fault twice, first through the command and then through the window. The
    // window must stay usable, so a second report is run in the same form after the failed one.
    void reportFaults()
    {
        QFETCH(QString, fault);
        QFETCH(int, kind);
        QFETCH(QString, errorHas);
        // Only "drop:" rows leave something out here. The "column:hon" row needs the full table,
        // which is changed after the calls are in.
        FixtureDb fx(fault.startsWith(QLatin1String("drop:")) ? QStringList{fault.mid(5)} : QStringList{});
        addCalls(fx);
        if (fault == QLatin1String("column:hon")) {
            // The table gets another name and a view without hon takes its place. The calls must
            // already be stored, because SQLite does not insert into a plain view. The view keeps
            // id_company, whose absence would already stop the command at start-up.
            fx.exec(QStringLiteral("ALTER TABLE v_ats_2 RENAME TO calls"));
            fx.exec(QStringLiteral("CREATE VIEW v_ats_2 AS SELECT cdate, dayofweek, start_time, inp, outp, InpCalls,"
                                   " OutpCalls, id_company, trunk_number, trunk_route_number, calling_number,"
                                   " called_number FROM calls"));
        }
        const QString ini = fx.writeConfig();
        const QString kindArg = kind ? QStringLiteral("day") : QStringLiteral("hour");
        const Run r = runCommand(QStringList{QStringLiteral("report"), QStringLiteral("--config"), ini,
                                             QStringLiteral("--kind"), kindArg} + Period);
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains(errorHas, Qt::CaseInsensitive), qPrintable(r.err));

        // Declared outside the block so that it outlives the data module and the form, which are
        // given its address.
        RecordingErrors errors;
        {
            TDMC dmc;
            QString fatal;
            QVERIFY2(loadEmbedded(dmc, fx.path(), &errors, &fatal), qPrintable(fatal));
            TForm1 f(&dmc, &errors);
            f.FormCreate();
            // Loading and creating the form must not meet the fault; only the report does.
            QVERIFY(errors.shown.isEmpty());
            f.DateEditAt->setText(QStringLiteral("01.12.2001"));
            f.DateEditTo->setText(QStringLiteral("07.12.2001"));
            // The hour report is the form's starting choice, so only the day rows need a click.
            if (kind)
                f.TypeRepItem1->click();
            f.Button2Click();
            QCOMPARE(errors.shown.size(), 1);
            QVERIFY2(errors.shown.first().contains(errorHas, Qt::CaseInsensitive), qPrintable(errors.shown.first()));
            // A failed report must not leave its query open with old or partial rows.
            QVERIFY(!dmc.OCIQuery2->isOpen());
            // A report that does not touch the fault still runs: calls per hour over the one
            // call of hour 0.
            errors.shown.clear();
            f.TypeRepItem0->click();
            f.ToCall->setChecked(true);
            f.cbTr_Num->setEditText(QStringLiteral("20"));
            f.Button2Click();
            // The second report is again an hour report. With v_days missing it succeeds and trunk
            // 20 leaves a single row. With hon missing it fails too, and since the list was
            // cleared, exactly one new message must be there.
            if (fault != QLatin1String("column:hon")) {
                QVERIFY2(errors.shown.isEmpty(), qPrintable(errors.shown.join(QLatin1Char('\n'))));
                QCOMPARE(dmc.OCIQuery2->rowCount(), 1);
                QVERIFY(f.Button6->isEnabled());
            } else {
                QCOMPARE(errors.shown.size(), 1);
            }
        }
        // Comes after the block because the form and the data module use the default connection,
        // and Qt complains when a connection is removed while queries still use it.
        dropDefaultConnection();
    }

    // A text where a duration belongs counts as 0 seconds, as SQLite's sum reads it; the
    // report runs and the other calls count as usual.
    void textInDurationColumn()
    {
        FixtureDb fx;
        addCalls(fx);
        // Only the call of 3 December has hour 10, so the other call keeps its 90 and 30 seconds.
        fx.exec(QStringLiteral("UPDATE v_ats_2 SET inp = 'много', outp = 'x' WHERE hon = 10"));
        const Run r = runCommand(QStringList{QStringLiteral("report"), QStringLiteral("--config"), fx.writeConfig(),
                                             QStringLiteral("--kind"), QStringLiteral("day")} + Period);
        // The text must not make the report fail. In the totals 90 s reads 0:1:30, as minutes and
        // seconds are not padded, and the 7 records are the days of Period, those without calls
        // included.
        QCOMPARE(r.status, 0);
        // 90 s in and 30 s out on 5 December are all that count.
        QCOMPARE(r.out, QStringLiteral("Всего отобрано записей: 7\nВсего входящих: 0:1:30\nВсего исходящих: 0:0:30\n"));
    }

    // Another process holds a write lock: the report waits a bounded time and says why.
    void lockedByWriter()
    {
        FixtureDb fx;
        addCalls(fx);
        const QString ini = fx.writeConfig();
        RecordingErrors errors;
        {
            TDMC dmc;
            QString fatal;
            // The window is loaded before the lock is taken, since loading reads the database as
            // well and would fail at start-up instead of in the report.
            QVERIFY2(loadEmbedded(dmc, fx.path(), &errors, &fatal), qPrintable(fatal));
            TForm1 f(&dmc, &errors);
            f.FormCreate();
            f.DateEditAt->setText(QStringLiteral("01.12.2001"));
            f.DateEditTo->setText(QStringLiteral("07.12.2001"));

            // In SQLite's rollback journal mode an exclusive transaction keeps other connections
            // from reading too. The fixture's connection holds it until the ROLLBACK below.
            fx.exec(QStringLiteral("BEGIN EXCLUSIVE"));
            fx.exec(QStringLiteral("DELETE FROM v_ats_2"));
            // The command and the window wait for the lock at the same time; nothing may
            // return from here before the command's thread is joined.
            Run r;
            // Destroying a thread that was not joined ends the whole process, which is why the
            // checks wait until after join(). The lambda writes r by reference, so r may be read
            // only then as well.
            std::thread command(
                [&] { r = runCommand(QStringList{QStringLiteral("report"), QStringLiteral("--config"), ini} + Period); });
            QElapsedTimer t;
            t.start();
            f.Button2Click();
            // Taken before join(), so the time the command needs is not counted as the window's.
            const qint64 windowMs = t.elapsed();
            command.join();

            QCOMPARE(r.status, 1);
            QVERIFY2(r.err.contains(QLatin1String("locked"), Qt::CaseInsensitive), qPrintable(r.err));
            // The limits are 30 seconds each, measured separately for the command and the window.
            QVERIFY2(r.ms < 30000, "the command waited too long for the lock");
            QVERIFY2(windowMs < 30000, "the window waited too long for the lock");
            QCOMPARE(errors.shown.size(), 1);
            QVERIFY2(errors.shown.first().contains(QLatin1String("locked"), Qt::CaseInsensitive),
                     qPrintable(errors.shown.first()));

            // Releases the lock and also undoes the DELETE, so both calls are back.
            fx.exec(QStringLiteral("ROLLBACK"));
            errors.shown.clear();
            f.Button2Click();
            QVERIFY2(errors.shown.isEmpty(), qPrintable(errors.shown.join(QLatin1Char('\n'))));
            // The same form recovers without being reloaded: calls in hours 10 and 0 give two
            // rows.
            QCOMPARE(dmc.OCIQuery2->rowCount(), 2);
        }
        dropDefaultConnection();
    }

    void serverDriverMissing()
    {
        // With the driver installed the command would fail for some other reason, or not at all,
        // so the message could not be checked.
        if (QSqlDatabase::isDriverAvailable(QStringLiteral("QOCI")))
            QSKIP("the Oracle driver is installed here");
        FixtureDb fx;
        const Run r = runCommand({QStringLiteral("report"), QStringLiteral("--config"),
                                  fx.writeConfig(QStringLiteral("QOCI"), QStringLiteral("pw"))});
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains(QLatin1String("QOCI")), qPrintable(r.err));
    }

    // A session of reports, CSV and PDF files leaves the database and its folder as they were.
    void nothingIsWritten()
    {
        FixtureDb fx;
        addCalls(fx);
        const QString ini = fx.writeConfig();
        {
            // The block ends the life of this handle too, so no copy of the connection stays
            // behind.
            QSqlDatabase w = QSqlDatabase::database(QStringLiteral("fixture-writer"));
            w.close(); // no handle of ours stays open on the file
        }
        QTemporaryDir out;
        // Taken after the settings file is written and the writer is closed, so neither shows up
        // as a change. The reports write to a folder of their own, which keeps their files out of
        // the comparison.
        const QMap<QString, QByteArray> before = snapshot(fx.dir());
        const QStringList base = QStringList{QStringLiteral("report"), QStringLiteral("--config"), ini} + Period;
        // Each entry is appended to base; the empty one runs the report with its default kind.
        const QList<QStringList> session = {
            {},
            {QStringLiteral("--kind"), QStringLiteral("day")},
            {QStringLiteral("--calls"), QStringLiteral("--trunk"), QStringLiteral("10")},
            {QStringLiteral("--kind"), QStringLiteral("day"), QStringLiteral("--csv"), out.filePath("d.csv")},
            {QStringLiteral("--pdf"), out.filePath("h.pdf")},
            {QStringLiteral("--kind"), QStringLiteral("day"), QStringLiteral("--pdf"), out.filePath("d.pdf")},
        };
        for (const QStringList &extra : session) {
            const Run r = runCommand(base + extra);
            // The failing arguments go into the message, as the loop gives no other hint which run
            // it was.
            QVERIFY2(r.status == 0, qPrintable(extra.join(QLatin1Char(' ')) + QLatin1String(": ") + r.err));
        }
        QVERIFY(QFileInfo(out.filePath("d.pdf")).size() > 0);
        {
            RecordingErrors errors;
            TDMC dmc;
            QString fatal;
            QVERIFY2(loadEmbedded(dmc, fx.path(), &errors, &fatal), qPrintable(fatal));
            TForm1 f(&dmc, &errors);
            f.FormCreate();
            f.DateEditAt->setText(QStringLiteral("01.12.2001"));
            f.DateEditTo->setText(QStringLiteral("07.12.2001"));
            f.Button2Click();
            f.TypeRepItem1->click();
            f.Button2Click();
            QVERIFY(errors.shown.isEmpty());
            // A statement that tries to write is refused by the connection.
            QSqlQuery q(QSqlDatabase::database());
            QVERIFY(!q.exec(QStringLiteral("DELETE FROM v_ats_2")));
            // Only names are compared while the connection is open; contents follow once it is
            // closed.
            QCOMPARE(snapshot(fx.dir()).keys(), before.keys()); // no -journal or -wal while open
        }
        // The connection has to be gone before the last snapshot, which then covers what closing
        // it might write or leave behind.
        dropDefaultConnection();
        QCOMPARE(snapshot(fx.dir()), before);
    }

    void passwordNeverShows()
    {
        // An unusual string, so finding it in an output can hardly be chance.
        const QString secret = QStringLiteral("zqxwv");
        FixtureDb fx;
        addCalls(fx);
        QTemporaryDir out;
        // A server connection that cannot be made: the message names no password.
        const QString odbcIni = out.filePath("odbc.ini");
        {
            QFile f(odbcIni);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QStringLiteral("[database]\ndriver=QODBC\ndatabase=NOSUCHDSN\npassword=%1\n").arg(secret).toUtf8());
            f.close();
            // Readable by its owner only, so the warning about other users does not mix into the
            // error text.
            QVERIFY(f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        }
        const Run odbc = runCommand({QStringLiteral("report"), QStringLiteral("--config"), odbcIni});
        // Status 1 is expected whether the ODBC driver is missing or it finds no such data source.
        QVERIFY2(odbc.status == 1, qPrintable(odbc.err));
        // Without this, an empty message would pass the password check below.
        QVERIFY(!odbc.err.isEmpty());
        QVERIFY(!odbc.err.contains(secret) && !odbc.out.contains(secret));

        // The password from the environment, a good report with files written.
        const QString ini = fx.writeConfig();
        // Starts from the system's variables, so the command keeps what it needs to run and gains
        // only the password.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QLatin1String(Settings::passwordVariable()), secret);
        const Run good = runCommand(QStringList{QStringLiteral("report"), QStringLiteral("--config"), ini} + Period
                                        + QStringList{QStringLiteral("--csv"), out.filePath("r.csv"),
                                                      QStringLiteral("--pdf"), out.filePath("r.pdf")},
                                    env);
        QCOMPARE(good.status, 0);
        QVERIFY(!good.err.contains(secret) && !good.out.contains(secret));
        for (const QString &file : {out.filePath("r.csv"), out.filePath("r.pdf")}) {
            QFile f(file);
            QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(file));
            const QByteArray bytes = f.readAll();
            // An empty file would contain no password either, so it must not count as a pass.
            QVERIFY(!bytes.isEmpty());
            QVERIFY(!bytes.contains(secret.toUtf8()));
        }
        // No option takes a password, so it never stands among the arguments.
        const Run arg = runCommand({QStringLiteral("report"), QStringLiteral("--password"), secret});
        // Status 2 marks wrong arguments, apart from status 1 for a fault. The error may not
        // repeat the value that followed the unknown option.
        QCOMPARE(arg.status, 2);
        QVERIFY(!arg.err.contains(secret));
    }

    // A settings file with a password that others may read, or write (and so send the
    // password to a database of their own), is named on standard error.
    void settingsReadableByOthersWarn_data()
    {
        QTest::addColumn<QString>("password");
        // POSIX: the file's permission bits; Windows: access entries (SDDL) added to the
        // owner's own.
        QTest::addColumn<QVariant>("permissions");
        QTest::addColumn<QString>("access"); // what the warning says others may do; empty: none
        // These words are put into the warning's sentence, so each row checks which access is
        // named and not just that a warning appears.
        const QString read = QStringLiteral("чтения"), write = QStringLiteral("записи");
#ifdef Q_OS_WIN
        // In SDDL, WD stands for Everyone and BU for the built-in Users group; FR and FW are file
        // read and file write.
        QTest::newRow("password, Everyone reads") << "zqxwv" << QVariant(QStringLiteral("(A;;FR;;;WD)")) << read;
        QTest::newRow("password, Users read") << "zqxwv" << QVariant(QStringLiteral("(A;;FR;;;BU)")) << read;
        QTest::newRow("password, Users write") << "zqxwv" << QVariant(QStringLiteral("(A;;FW;;;BU)")) << write;
        QTest::newRow("password, Everyone reads and writes")
            << "zqxwv" << QVariant(QStringLiteral("(A;;FRFW;;;WD)")) << QStringLiteral("чтения и записи");
        QTest::newRow("password, owner only") << "zqxwv" << QVariant(QString()) << "";
        QTest::newRow("no password, Everyone reads") << "" << QVariant(QStringLiteral("(A;;FR;;;WD)")) << "";
        QTest::newRow("no password, Users write") << "" << QVariant(QStringLiteral("(A;;FW;;;BU)")) << "";
#else
        const int owner = int(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // Owner bits 0600 plus read for group (0040) and others (0004) make 0644. The rows after
        // it show that a single bit for group or others is enough.
        QTest::newRow("password, 0644") << "zqxwv" << QVariant(owner | int(QFileDevice::ReadGroup | QFileDevice::ReadOther))
                                        << read;
        QTest::newRow("password, 0640") << "zqxwv" << QVariant(owner | int(QFileDevice::ReadGroup)) << read;
        QTest::newRow("password, 0620") << "zqxwv" << QVariant(owner | int(QFileDevice::WriteGroup)) << write;
        QTest::newRow("password, 0602") << "zqxwv" << QVariant(owner | int(QFileDevice::WriteOther)) << write;
        QTest::newRow("password, 0660") << "zqxwv" << QVariant(owner | int(QFileDevice::ReadGroup | QFileDevice::WriteGroup))
                                        << QStringLiteral("чтения и записи");
        QTest::newRow("password, 0600") << "zqxwv" << QVariant(owner) << "";
        // Without a password there is nothing to protect, so open permissions bring no warning.
        QTest::newRow("no password, 0644") << "" << QVariant(owner | int(QFileDevice::ReadGroup | QFileDevice::ReadOther))
                                           << "";
        QTest::newRow("no password, 0622") << "" << QVariant(owner | int(QFileDevice::WriteGroup | QFileDevice::WriteOther))
                                           << "";
#endif
    }

    // Checks the warning at its source, in Settings::load, and then that the command prints it.
    // Both checks work in both directions: rows with an empty access must stay silent.
    void settingsReadableByOthersWarn()
    {
        QFETCH(QString, password);
        QFETCH(QVariant, permissions);
        QFETCH(QString, access);
        const bool warns = !access.isEmpty();
        FixtureDb fx;
        addCalls(fx);
        const QString ini = fx.writeConfig(QStringLiteral("QSQLITE"), password);
#ifdef Q_OS_WIN
        const QString entries = permissions.toString();
        // The P keeps inherited entries out, so the list is exactly what stands here. The owner,
        // the system and the administrators have full access in every row, and the "owner only"
        // row shows that these do not count as other users.
        const QString sddl = QStringLiteral("D:P(A;;FA;;;%1)(A;;FA;;;SY)(A;;FA;;;BA)").arg(WindowsAccess::userSid()) + entries;
        QCOMPARE(WindowsAccess::setAccessList(ini, sddl), DWORD(ERROR_SUCCESS));
        // If Wine dropped the added entries, the file would not be open to others and the expected
        // warning could not come.
        if (WindowsAccess::underWine() && !WindowsAccess::kept(ini, entries))
            QSKIP("Wine did not keep the access list");
        const QString howToClose = QStringLiteral("Свойства → Безопасность");
#else
        QVERIFY(QFile::setPermissions(ini, QFileDevice::Permissions(permissions.toInt())));
        const QString howToClose = QStringLiteral("chmod 600");
#endif
        ConnectionSettings s;
        QString why;
        QVERIFY(Settings::load(ini, &s, &why));
        QCOMPARE(!s.warning.isEmpty(), warns);
        if (warns)
            QVERIFY2(s.warning.contains(QStringLiteral("доступен для %1 другим пользователям").arg(access)),
                     qPrintable(s.warning));
        const Run r = runCommand(QStringList{QStringLiteral("report"), QStringLiteral("--config"), ini} + Period);
        // The warning does not stop the command; the report still succeeds.
        QCOMPARE(r.status, 0);
        QCOMPARE(r.err.contains(howToClose), warns);
        // Every string contains the empty one, so rows without a password have to be left out of
        // this check.
        QVERIFY(password.isEmpty() || !r.err.contains(password));
    }

    void loginDialogMasksPassword()
    {
        LoginDialog d;
        QCOMPARE(d.passwordEdit()->echoMode(), QLineEdit::Password);
        QString user = QStringLiteral("vedun"), password = QStringLiteral("zqxwv"), db = QStringLiteral("ATS");
        // What the dialog shows is read while it is open and checked after it closed: a
        // failed check inside the callback would leave ask() waiting.
        QString text, shown;
        // ask() blocks until the dialog closes. The zero timer fires once its event loop runs, so
        // the lambda sees the open dialog and accepts it as a user would.
        QTimer::singleShot(0, &d, [&] {
            text = d.passwordEdit()->text();
            // displayText() is what appears on screen, with mask characters in place of the
            // password, while text() returns the real contents.
            shown = d.passwordEdit()->displayText();
            d.accept();
        });
        QVERIFY(d.ask(user, password, db));
        QCOMPARE(text, QStringLiteral("zqxwv"));
        QVERIFY(!shown.contains(QLatin1String("zqxwv")));
        // Accepting the dialog unchanged hands back the password it was opened with.
        QCOMPARE(password, QStringLiteral("zqxwv"));
        QVERIFY(d.passwordEdit()->text().isEmpty()); // not kept in the dialog afterwards
    }

private:
    // Holds the folder of the current startUpFaults row. The next row replaces it, and that
    // deletes the old folder with its files.
    std::unique_ptr<QTemporaryDir> m_dir;
};

// The form and the dialog are widgets, so the main function must create a QApplication, which this
// macro does when Qt Widgets is in use.
QTEST_MAIN(tst_DbFaults)
#include "tst_dbfaults.moc"
