// SPDX-License-Identifier: GPL-3.0-or-later
// An embedded file in write-ahead-log mode is read whole, the rows still in its -wal too,
// from a folder nobody may write; a session of the program leaves nothing beside it.
#include "data/Connector.h"
#include "data/Settings.h"
#include "data/CallDatabase.h"

#include "../common/FixtureDb.h"
#include "../common/TestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QSqlDriver>
#include <QUrl>
#include <QtTest>

#include <sqlite3.h>

#include "../common/SystemFixtures.h"

#ifdef Q_OS_WIN
#include "WindowsAccess.h"
#else
#include <sys/mount.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstring>

namespace {

const QString LateHolding = QStringLiteral("ЗАО «Поздний»");

// The folder's listing, each file with the hash of its bytes.
QMap<QString, QByteArray> snapshot(const QString &dir)
{
    QMap<QString, QByteArray> m;
    const auto filter = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    for (const QFileInfo &fi : QDir(dir).entryInfoList(filter)) {
        QByteArray hash;
        QFile f(fi.absoluteFilePath());
        if (fi.isFile() && f.open(QIODevice::ReadOnly))
            hash = QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex();
        m.insert(fi.fileName(), hash);
    }
    return m;
}

sqlite3 *handleOf(const QSqlDatabase &db)
{
    const QVariant h = db.driver()->handle();
    return h.isValid() && qstrcmp(h.typeName(), "sqlite3*") == 0 ? *static_cast<sqlite3 *const *>(h.constData())
                                                                 : nullptr;
}

// Calls in the main file alone, read without its -wal and without making anything.
int callsInMainFile(const QString &file)
{
    // A name on a drive ("C:/...") goes as "file:///C:/...": the drive is no host.
    const QByteArray root = file.startsWith(QLatin1Char('/')) ? "" : "/";
    const QByteArray uri = "file://" + root + QUrl::toPercentEncoding(file, "/") + "?mode=ro&immutable=1";
    sqlite3 *db = nullptr;
    int n = -1;
    if (sqlite3_open_v2(uri.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK) {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT count(*) FROM v_ats_2", -1, &st, nullptr) == SQLITE_OK
            && sqlite3_step(st) == SQLITE_ROW)
            n = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return n;
}

// Writes `dir`/calls.db in one of the states a WAL database is found in. One call and the
// holdings 1 and 2 are written first; a second call and holding 3 last, which stay in
// the -wal where the state says so.
//   wal              a writer stopped without a checkpoint (or still running): the last rows
//                    only in the -wal, its -shm beside it
//   wal without shm  the same copied without the -shm
//   checkpointed     a writer that closed: every row in the file, no -wal or -shm
//   checkpointed, files of a reader  the empty -wal and the -shm that a read-only reader
//                    leaves beside a checkpointed file
//   rollback journal no WAL at all
// Returns the number of calls in the main file alone.
int makeDatabase(const QString &state, const QString &dir)
{
    const bool wal = state != QLatin1String("rollback journal");
    const bool checkpointed = state.startsWith(QLatin1String("checkpointed"));
    FixtureDb fx;
    fx.addStandardLists();
    fx.addCall(QStringLiteral("2001-12-03 10:00:00"), 60, 0);
    if (wal) {
        fx.exec(QStringLiteral("PRAGMA journal_mode = WAL"));
        fx.exec(QStringLiteral("PRAGMA wal_autocheckpoint = 0"));
    }
    fx.addCall(QStringLiteral("2001-12-04 10:00:00"), 120, 0);
    fx.exec(QStringLiteral("INSERT INTO vedun_holding VALUES (3, '%1')").arg(LateHolding));
    {
        QSqlDatabase w = QSqlDatabase::database(QStringLiteral("fixture-writer"));
        if (wal && !checkpointed)
            sqlite3_db_config(handleOf(w), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        w.close();
    }
    QStringList files{QStringLiteral("")};
    if (wal && !checkpointed)
        files << QStringLiteral("-wal");
    if (state == QLatin1String("wal"))
        files << QStringLiteral("-shm");
    if (QFileInfo::exists(fx.path() + QStringLiteral("-wal")) != (wal && !checkpointed))
        qFatal("fixture: the writer left its -wal where it should not, or the other way round");
    QDir().mkpath(dir);
    for (const QString &suffix : files) {
        if (!QFile::copy(fx.path() + suffix, dir + QStringLiteral("/calls.db") + suffix))
            qFatal("fixture: cannot copy %s", qPrintable(suffix));
    }
    const QString file = dir + QStringLiteral("/calls.db");
    if (state == QLatin1String("checkpointed, files of a reader")) {
        // A plain read-only reader makes the two files and leaves them.
        sqlite3 *db = nullptr;
        sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_exec(db, "SELECT count(*) FROM v_ats_2", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        if (!QFileInfo::exists(file + QStringLiteral("-wal")) || !QFileInfo::exists(file + QStringLiteral("-shm")))
            qFatal("fixture: the reader left no -wal and -shm");
    }
    return callsInMainFile(file);
}

#ifdef Q_OS_WIN
// The folder and its files made unwritable for the test's user: an access list that lets
// it read and list them, nothing more, given to the files inside as well.
class ReadOnlyFolder
{
public:
    ReadOnlyFolder(const QString &dir, const QString &) : m_dir(dir)
    {
        const QString me = WindowsAccess::userSid();
        m_restore = QStringLiteral("D:P(A;OICI;FA;;;%1)").arg(me);
        const DWORD e = WindowsAccess::setAccessList(dir, QStringLiteral("D:P(A;OICI;FRFX;;;%1)").arg(me));
        if (e != ERROR_SUCCESS) {
            m_why = QStringLiteral("its access list cannot be set: error %1").arg(e);
            return;
        }
        // Whether Wine keeps to the list (Windows does: the test's own probe tells).
        QFile probe(dir + QStringLiteral("/probe"));
        if (WindowsAccess::underWine() && probe.open(QIODevice::WriteOnly)) {
            probe.close();
            probe.remove();
            m_why = QStringLiteral("Wine lets this user write whatever the access list");
        }
    }

    ~ReadOnlyFolder() { WindowsAccess::setAccessList(m_dir, m_restore); }

    QString path() const { return m_why.isEmpty() ? m_dir : QString(); }
    QString why() const { return m_why; }

private:
    QString m_dir;
    QString m_restore;
    QString m_why;
};
#else
// The folder and its files made unwritable for the test's user: their permissions, and
// for root, whom permissions do not stop, a read-only bind mount of the folder as well.
class ReadOnlyFolder
{
public:
    ReadOnlyFolder(const QString &dir, const QString &mountPoint) : m_dir(dir), m_path(dir)
    {
        for (const QFileInfo &fi : QDir(dir).entryInfoList(QDir::Files | QDir::Hidden))
            QFile::setPermissions(fi.absoluteFilePath(), QFileDevice::ReadOwner | QFileDevice::ReadGroup
                                                             | QFileDevice::ReadOther);
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                                       | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther);
        if (geteuid() != 0)
            return;
        QDir().mkpath(mountPoint);
        const QByteArray from = QFile::encodeName(dir), to = QFile::encodeName(mountPoint);
        if (::mount(from.constData(), to.constData(), nullptr, MS_BIND, nullptr) != 0) {
            m_why = QStringLiteral("root, and a bind mount could not be made: %1")
                        .arg(QString::fromLocal8Bit(strerror(errno)));
            return;
        }
        m_mountPoint = mountPoint;
        if (::mount(nullptr, to.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
            m_why = QStringLiteral("root, and the bind mount could not be made read-only: %1")
                        .arg(QString::fromLocal8Bit(strerror(errno)));
            return;
        }
        m_path = mountPoint;
    }

    ~ReadOnlyFolder()
    {
        if (!m_mountPoint.isEmpty())
            ::umount2(QFile::encodeName(m_mountPoint).constData(), MNT_DETACH);
        QFile::setPermissions(m_dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        for (const QFileInfo &fi : QDir(m_dir).entryInfoList(QDir::Files | QDir::Hidden))
            QFile::setPermissions(fi.absoluteFilePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    // Where the folder is read; empty when it could not be made unwritable, and why().
    QString path() const { return m_why.isEmpty() ? m_path : QString(); }
    QString why() const { return m_why; }

private:
    QString m_dir;
    QString m_path;
    QString m_mountPoint;
    QString m_why;
};

#endif

} // namespace

class tst_WalFiles : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { dropDefaultConnection(); }

    void readOnlyFolder_data() { states(); }

    // Nothing in the folder changes, not even a byte of the -shm, and every row is read.
    void readOnlyFolder()
    {
        QFETCH(QString, state);
        QFETCH(int, inMainFile);
        QFETCH(bool, reads);
        QTemporaryDir tmp;
        const QString dir = tmp.filePath(QStringLiteral("db"));
        QCOMPARE(makeDatabase(state, dir), inMainFile);

        ReadOnlyFolder ro(dir, tmp.filePath(QStringLiteral("ro")));
        if (ro.path().isEmpty())
            QSKIP(qPrintable(QStringLiteral("The folder cannot be made unwritable: ") + ro.why()));
        const QString file = ro.path() + QStringLiteral("/calls.db");
        QFile probe(ro.path() + QStringLiteral("/probe"));
        QVERIFY2(!probe.open(QIODevice::WriteOnly), "the folder is writable");
        QFile db(file);
        QVERIFY2(!db.open(QIODevice::ReadWrite), "the database is writable");

        const QMap<QString, QByteArray> before = snapshot(ro.path());
        session(file, reads, [] {});
        dropDefaultConnection();
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(snapshot(ro.path()), before);
    }

    void writableFolder_data() { states(); }

    // Nothing new is left beside the file, while the session runs or after; the database
    // and its -wal keep their bytes. (SQLite rewrites a -shm that it can write: it holds
    // no data, only the index of the -wal shared by its readers.)
    void writableFolder()
    {
        QFETCH(QString, state);
        QFETCH(int, inMainFile);
        QTemporaryDir tmp;
        const QString dir = tmp.path();
        QCOMPARE(makeDatabase(state, dir), inMainFile);
        const QString file = dir + QStringLiteral("/calls.db");
        QMap<QString, QByteArray> before = snapshot(dir);
        // A -wal without its -shm can only be read through a -shm made beside it.
        if (state == QLatin1String("wal without shm"))
            before.insert(QStringLiteral("calls.db-shm"), QByteArray());
        const auto withoutShm = [](QMap<QString, QByteArray> m) {
            if (m.contains(QStringLiteral("calls.db-shm")))
                m[QStringLiteral("calls.db-shm")].clear();
            return m;
        };
        session(file, true, [&] { QCOMPARE(snapshot(dir).keys(), before.keys()); });
        dropDefaultConnection();
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(withoutShm(snapshot(dir)), withoutShm(before));
    }

    // A checkpointed WAL file is read as it stood when the connection opened. Once a writer
    // has been at it, the next report opens it again and reads what is there now, not a
    // view whose pages may have changed under it.
    void writerAfterTheStart()
    {
        QTemporaryDir tmp;
        QCOMPARE(makeDatabase(QStringLiteral("checkpointed"), tmp.path()), 2);
        const QString file = tmp.path() + QStringLiteral("/calls.db");
        ConnectionSettings s;
        s.database = file;
        SqlConnector connector;
        CallDatabase db;
        QString why;
        QVERIFY2(db.load(s, &connector, nullptr, nullptr, &why), qPrintable(why));
        const auto calls = [] {
            QSqlQuery q(QSqlDatabase::database());
            return q.exec(QStringLiteral("SELECT count(*) FROM v_ats_2")) && q.next() ? q.value(0).toInt() : -1;
        };
        QCOMPARE(calls(), 2);
        QVERIFY(db.refreshConnection(&why)); // nothing changed: the same connection
        QCOMPARE(calls(), 2);
        {
            QSqlDatabase w = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("late-writer"));
            w.setDatabaseName(file);
            QVERIFY(w.open());
            FixtureDb::insertCall(w, QStringLiteral("2001-12-05 10:00:00"), 30, 0, 1, 10, 100, 5551234,
                                  QStringLiteral("123"));
            QSqlQuery q(w);
            QVERIFY(q.exec(QStringLiteral("DELETE FROM v_ats_2 WHERE cdate = '2001-12-03'")));
            q.finish();
            w.close(); // the last connection checkpoints and takes its -wal away
        }
        QSqlDatabase::removeDatabase(QStringLiteral("late-writer"));
        QVERIFY(!QFileInfo::exists(file + QStringLiteral("-wal")));
        QVERIFY2(db.refreshConnection(&why), qPrintable(why));
        QCOMPARE(calls(), 2);
        QSqlQuery q(QSqlDatabase::database());
        QVERIFY(q.exec(QStringLiteral("SELECT min(cdate) FROM v_ats_2")) && q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("2001-12-04"));
    }

    // The database named through symbolic links: SQLite keeps the -wal beside the file the
    // links end at, and that is where the program looks for it. Nothing is made beside a
    // link either.
    void symbolicLinks_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QStringList>("links"); // "name=target" in the links' folder, the first named
        for (const char *state : {"wal", "wal without shm", "checkpointed"}) {
            const QString st = QLatin1String(state);
            QTest::addRow("%s, absolute link", state) << st << QStringList{QStringLiteral("calls.db=@/calls.db")};
            QTest::addRow("%s, relative link", state) << st << QStringList{QStringLiteral("calls.db=../db/calls.db")};
            QTest::addRow("%s, link chain", state)
                << st << QStringList{QStringLiteral("first.db=second.db"), QStringLiteral("second.db=sub/third.db"),
                                     QStringLiteral("sub/third.db=../../db/calls.db")};
        }
    }

    void symbolicLinks()
    {
        QFETCH(QString, state);
        QFETCH(QStringList, links);
        QTemporaryDir tmp;
        const QString dir = tmp.filePath(QStringLiteral("db"));
        makeDatabase(state, dir);
        const QString linkDir = tmp.filePath(QStringLiteral("links"));
        QVERIFY(QDir().mkpath(linkDir + QStringLiteral("/sub")));
        for (const QString &link : links) {
            const QString name = linkDir + QLatin1Char('/') + link.section(QLatin1Char('='), 0, 0);
            const QString target = link.section(QLatin1Char('='), 1).replace(QLatin1Char('@'), dir);
            const QString why = symbolicLink(target, name);
#ifdef Q_OS_WIN
            if (!why.isEmpty())
                QSKIP(qPrintable(why));
#endif
            QVERIFY2(why.isEmpty(), qPrintable(why));
        }
        const QString named = linkDir + QLatin1Char('/') + links.first().section(QLatin1Char('='), 0, 0);
        QCOMPARE(QFileInfo(named).canonicalFilePath(), QFileInfo(dir + QStringLiteral("/calls.db")).canonicalFilePath());
        QMap<QString, QByteArray> before = snapshot(dir);
        if (state == QLatin1String("wal without shm"))
            before.insert(QStringLiteral("calls.db-shm"), QByteArray());
        const QStringList linksBefore = QDir(linkDir).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
        session(named, true, [] {});
        dropDefaultConnection();
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(snapshot(dir).keys(), before.keys());
        QCOMPARE(QDir(linkDir).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot), linksBefore);
    }

    // A writer changes the file under a view that read it as it stood, and checkpoints:
    // the pages the view holds and those on disk no longer fit together ("database disk
    // image is malformed", or figures of neither). The statement gives the file's figures
    // whether the writer came before it or while it ran, and whether it stays or closes.
    void writerCheckpointsUnderTheView_data()
    {
        QTest::addColumn<bool>("whileRunning");
        QTest::addColumn<bool>("writerStays");
        QTest::newRow("before the statement, writer closed") << false << false;
        QTest::newRow("before the statement, writer running") << false << true;
        QTest::newRow("while it runs, writer closed") << true << false;
        QTest::newRow("while it runs, writer running") << true << true;
    }

    void writerCheckpointsUnderTheView()
    {
        QFETCH(bool, whileRunning);
        QFETCH(bool, writerStays);
        QTemporaryDir tmp;
        QCOMPARE(makeDatabase(QStringLiteral("checkpointed"), tmp.path()), 2);
        const QString file = tmp.path() + QStringLiteral("/calls.db");
        ConnectionSettings s;
        s.database = file;
        SqlConnector connector;
        RecordingErrors errors;
        CallDatabase db;
        QString why;
        QVERIFY2(db.load(s, &connector, nullptr, &errors, &why), qPrintable(why));
        QCOMPARE(db.result()->rowCount(), 2);

        // The writer: the first day's call away, 3000 calls on the third day, the file
        // checkpointed whole.
        const QString writerName = QStringLiteral("checkpointing-writer");
        bool written = false;
        const auto write = [&] {
            QSqlDatabase w = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), writerName);
            w.setDatabaseName(file);
            if (!w.open())
                return;
            QSqlQuery q(w);
            q.exec(QStringLiteral("BEGIN"));
            q.exec(QStringLiteral("DELETE FROM v_ats_2 WHERE cdate = '2001-12-03'"));
            for (int i = 0; i < 3000; ++i)
                FixtureDb::insertCall(w, QStringLiteral("2001-12-05 %1:%2:00").arg(8 + i / 600, 2, 10, QLatin1Char('0'))
                                             .arg(i % 60, 2, 10, QLatin1Char('0')),
                                      60, 0, 1, 10, 100, 5550000 + i, QStringLiteral("123"));
            q.exec(QStringLiteral("COMMIT"));
            written = q.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")) && q.next() && q.value(0).toInt() == 0;
            q.finish();
            if (!writerStays)
                w.close();
        };
        struct Pause
        {
            std::function<void()> write;
            bool done = false;
        } pause{write};
        sqlite3 *reader = handleOf(QSqlDatabase::database());
        QVERIFY(reader);
        if (whileRunning) {
            // The statement stopped at its first steps while the writer works, as a reader
            // that the system held back.
            sqlite3_progress_handler(
                reader, 20,
                [](void *p) {
                    auto *pause = static_cast<Pause *>(p);
                    if (!pause->done) {
                        pause->done = true;
                        pause->write();
                    }
                    return 0;
                },
                &pause);
        } else {
            write();
        }
        DbError e;
        const bool opened = db.result()->open(&e);
        if (QSqlDatabase::database().isOpen() && handleOf(QSqlDatabase::database()) == reader)
            sqlite3_progress_handler(reader, 0, nullptr, nullptr);
        QVERIFY(written);
        QVERIFY2(opened, qPrintable(e.text()));
        QCOMPARE(db.result()->rowCount(), 2);
        QCOMPARE(db.result()->value(0, 0), QVariant(QDate(2001, 12, 4)));
        QCOMPARE(db.result()->value(1, 0), QVariant(QDate(2001, 12, 5)));
        QCOMPARE(db.result()->value(1, 1).toDouble(), 3000.0);
        QVERIFY(errors.shown.isEmpty());
        QSqlDatabase::database(writerName, false).close();
        QSqlDatabase::removeDatabase(writerName);
    }

    // A writer in EXCLUSIVE locking mode holds the file for as long as it runs, and makes
    // no -shm: the program says the database is locked, not that a -shm cannot be made.
    void exclusiveWriter_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("shm"); // the -shm of an earlier reader lies there
        QTest::newRow("no -shm") << "checkpointed" << false;
        QTest::newRow("-shm of an earlier reader") << "checkpointed, files of a reader" << true;
    }

    void exclusiveWriter()
    {
        QFETCH(QString, state);
        QFETCH(bool, shm);
        QTemporaryDir tmp;
        makeDatabase(state, tmp.path());
        const QString file = tmp.path() + QStringLiteral("/calls.db");
        const QString writerName = QStringLiteral("exclusive-writer");
        {
            QSqlDatabase w = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), writerName);
            w.setDatabaseName(file);
            QVERIFY(w.open());
            QSqlQuery q(w);
            QVERIFY(q.exec(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE")));
            FixtureDb::insertCall(w, QStringLiteral("2001-12-05 10:00:00"), 30, 0, 1, 10, 100, 5551234,
                                  QStringLiteral("123"));
        }
        QVERIFY(QFileInfo::exists(file + QStringLiteral("-wal")));
        QCOMPARE(QFileInfo::exists(file + QStringLiteral("-shm")), shm);

        ConnectionSettings s;
        s.database = file;
        SqlConnector connector;
        CallDatabase db;
        QString fatal;
        const bool loaded = db.load(s, &connector, nullptr, nullptr, &fatal);
        QSqlDatabase::database(writerName, false).close();
        QSqlDatabase::removeDatabase(writerName);
        QVERIFY(!loaded);
        QVERIFY2(fatal.startsWith(QStringLiteral("База данных %1 заблокирована другой программой")
                                      .arg(QDir::toNativeSeparators(file))),
                 qPrintable(fatal));
        QVERIFY2(!fatal.contains(QLatin1String("-shm")), qPrintable(fatal));
    }

    // The connection names the file by a URI: no character of a file name reads as part
    // of its syntax.
    void fileNames_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("name");
        for (const char *state : {"checkpointed", "wal", "rollback journal"}) {
            const QString st = QLatin1String(state);
            QTest::addRow("%s, blanks and comma", state) << st << "a b, c" << "calls 2001, december.db";
#ifdef Q_OS_WIN
            // Windows allows no '?' in a name.
            QTest::addRow("%s, URI syntax", state) << st << "x#mode=rwc" << "a%20b#immutable=0&mode=rw#f.db";
#else
            QTest::addRow("%s, URI syntax", state) << st << "x?mode=rwc#" << "a%20b?immutable=0&mode=rw#f.db";
#endif
            QTest::addRow("%s, Cyrillic", state) << st << "звонки" << "декабрь.db";
        }
    }

    void fileNames()
    {
        QFETCH(QString, state);
        QFETCH(QString, folder);
        QFETCH(QString, name);
        QTemporaryDir tmp;
        const QString made = tmp.filePath(QStringLiteral("db"));
        makeDatabase(state, made);
        const QString dir = tmp.filePath(folder);
        QVERIFY(QDir().rename(made, dir));
        const QString file = dir + QLatin1Char('/') + name;
        for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
            if (QFileInfo::exists(dir + QStringLiteral("/calls.db") + suffix))
                QVERIFY(QFile::rename(dir + QStringLiteral("/calls.db") + suffix, file + suffix));
        }
        const QMap<QString, QByteArray> before = snapshot(dir);
        session(file, true, [] {});
        dropDefaultConnection();
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(snapshot(dir).keys(), before.keys());
        QCOMPARE(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{folder});
    }

private:
    void states()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<int>("inMainFile"); // of the two calls
        QTest::addColumn<bool>("reads");     // from a read-only folder
        QTest::newRow("wal") << "wal" << 1 << true;
        QTest::newRow("wal without shm") << "wal without shm" << 1 << false;
        QTest::newRow("checkpointed") << "checkpointed" << 2 << true;
        QTest::newRow("checkpointed, files of a reader") << "checkpointed, files of a reader" << 2 << true;
        QTest::newRow("rollback journal") << "rollback journal" << 2 << true;
    }

    // The program's call database on the file, its queries and one of our
    // own through the program's functions, then the connection closed. Where the file
    // cannot be read whole, the start-up fails and says why.
    void session(const QString &file, bool reads, const std::function<void()> &whileOpen)
    {
        ConnectionSettings s;
        s.database = file;
        SqlConnector connector;
        RecordingErrors errors;
        CallDatabase db;
        QString fatal;
        const bool loaded = db.load(s, &connector, nullptr, &errors, &fatal);
        if (!reads) {
            QVERIFY(!loaded);
            QVERIFY2(fatal.contains(QLatin1String("-wal")) && fatal.contains(QLatin1String("-shm")),
                     qPrintable(fatal));
            return;
        }
        QVERIFY2(loaded, qPrintable(fatal));
        QVERIFY2(errors.shown.isEmpty(), qPrintable(errors.shown.join(QLatin1Char('\n'))));
        // The first report: 3 and 4 December, the second day's call the last written.
        QCOMPARE(db.result()->rowCount(), 2);
        QCOMPARE(db.result()->value(1, 0), QVariant(QDate(2001, 12, 4)));
        QCOMPARE(db.result()->value(1, 1).toDouble(), 2.0);
        QCOMPARE(db.holdingName(3), LateHolding);
        QSqlQuery q(QSqlDatabase::database());
        QVERIFY2(q.exec(QStringLiteral("SELECT count(*), to_char(floor(sum(inp) / 60), 'FM00') FROM v_ats_2")),
                 qPrintable(q.lastError().text()));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 2);
        QCOMPARE(q.value(1).toString(), QStringLiteral("03"));
        q.finish();
        // Still read-only.
        QVERIFY(!q.exec(QStringLiteral("INSERT INTO vedun_holding VALUES (4, 'x')")));
        whileOpen();
    }
};

QTEST_GUILESS_MAIN(tst_WalFiles)
#include "tst_walfiles.moc"
