// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest>

// A small call-records database in a temporary folder, made from the program's own
// schema file for embedded databases. Tests add the rows they need; the calendar holds
// only the days a fixture chooses.
class FixtureDb
{
public:
    explicit FixtureDb(const QStringList &skipObjects = {})
    {
        m_path = m_dir.path() + QStringLiteral("/fixture.db");
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fixture-writer"));
        db.setDatabaseName(m_path);
        if (!db.open())
            qFatal("fixture: %s", qPrintable(db.lastError().text()));
        QString why;
        if (!createSchema(db, skipObjects, &why))
            qFatal("fixture: %s", qPrintable(why));
        if (!skipObjects.contains(QStringLiteral("v_days"))) {
            // 2001-11-01 .. 2002-01-31 and 2026-12-01 .. 2026-12-31 are enough for the tests.
            fillDays(db, QDate(2001, 11, 1), QDate(2002, 1, 31));
            fillDays(db, QDate(2026, 12, 1), QDate(2026, 12, 31));
        }
    }

    // The objects of the schema file but those named in `skip` (an index goes with its
    // table), on a scratch file that does not wait for the disk. False with the reason when
    // a statement fails.
    static bool createSchema(QSqlDatabase &db, const QStringList &skip, QString *why)
    {
        QFile file(QStringLiteral(ATS_SOURCE_DIR "/data/schema_sqlite.sql"));
        if (!file.open(QIODevice::ReadOnly)) {
            *why = file.fileName() + QStringLiteral(": ") + file.errorString();
            return false;
        }
        QSqlQuery q(db);
        q.exec(QStringLiteral("PRAGMA synchronous = OFF"));
        static const QRegularExpression object(QStringLiteral(R"(CREATE\s+(?:TABLE|INDEX\s+\S+\s+ON)\s+(\w+))"));
        // The file's comments hold semicolons of their own: they go first.
        static const QRegularExpression comment(QStringLiteral("--[^\n]*"));
        const QString text = QString::fromUtf8(file.readAll()).remove(comment);
        for (const QString &statement : text.split(QLatin1Char(';'))) {
            const QRegularExpressionMatch m = object.match(statement);
            if (!m.hasMatch() || skip.contains(m.captured(1)))
                continue;
            if (!q.exec(statement)) {
                *why = statement.trimmed() + QStringLiteral(": ") + q.lastError().text();
                return false;
            }
        }
        return true;
    }

    // The calendar's days from `first` to `last`.
    static void fillDays(QSqlDatabase &db, const QDate &first, const QDate &last)
    {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("INSERT INTO v_days (day, dayofweek) VALUES (?, ?)"));
        for (QDate d = first; d <= last; d = d.addDays(1)) {
            q.addBindValue(d.toString(Qt::ISODate));
            q.addBindValue(d.dayOfWeek());
            if (!q.exec())
                qFatal("fixture: %s", qPrintable(q.lastError().text()));
        }
    }

    // One call record through `db`; the day, hour and weekday come from the start time, the
    // call counts from the durations (a NULL duration counts no call) unless given.
    static void insertCall(QSqlDatabase &db, const QString &startTime, const QVariant &inp, const QVariant &outp,
                           qint64 company, const QVariant &trunk, const QVariant &route, qint64 calling,
                           const QString &called, const QVariant &inpCalls = QVariant(),
                           const QVariant &outpCalls = QVariant())
    {
        static qint64 callId = 0;
        QSqlQuery q(db);
        q.prepare(QStringLiteral(
            "INSERT INTO v_ats_2 (id_company, start_time, call_id, cdate, hon, dayofweek, inp, outp, InpCalls,"
            " OutpCalls, trunk_number, trunk_route_number, calling_number, called_number)"
            " VALUES (:co, :t, :id, date(:t), CAST(strftime('%H', :t) AS INTEGER),"
            " (CAST(strftime('%w', :t) AS INTEGER) + 6) % 7 + 1, :inp, :outp, :ic, :oc, :tr, :rt, :cg, :cd)"));
        const auto counted = [](const QVariant &given, const QVariant &duration) {
            return given.isValid() ? given : QVariant(!duration.isNull() && duration.toDouble() > 0 ? 1 : 0);
        };
        q.bindValue(QStringLiteral(":co"), company);
        q.bindValue(QStringLiteral(":t"), startTime);
        q.bindValue(QStringLiteral(":id"), ++callId);
        q.bindValue(QStringLiteral(":inp"), inp);
        q.bindValue(QStringLiteral(":outp"), outp);
        q.bindValue(QStringLiteral(":ic"), counted(inpCalls, inp));
        q.bindValue(QStringLiteral(":oc"), counted(outpCalls, outp));
        q.bindValue(QStringLiteral(":tr"), trunk);
        q.bindValue(QStringLiteral(":rt"), route);
        q.bindValue(QStringLiteral(":cg"), calling);
        q.bindValue(QStringLiteral(":cd"), called);
        if (!q.exec())
            qFatal("fixture: %s", qPrintable(q.lastError().text()));
    }

    ~FixtureDb()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(QStringLiteral("fixture-writer"), false);
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("fixture-writer"));
    }

    QString path() const { return m_path; }

    void exec(const QString &sql)
    {
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("fixture-writer")));
        if (!q.exec(sql))
            qFatal("fixture: %s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    }

    // Every statement on the calls first counts to `n` (about a second for each few million
    // here): a view that takes its time, as a server's does, and that can be interrupted like
    // any statement. makeCallsFast() puts the calls back.
    void makeCallsSlow(qint64 n)
    {
        exec(QStringLiteral("ALTER TABLE v_ats_2 RENAME TO v_ats_2_rows"));
        exec(QStringLiteral("CREATE VIEW v_ats_2 AS SELECT r.* FROM v_ats_2_rows r JOIN (WITH RECURSIVE "
                            "c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < %1) SELECT max(x) m "
                            "FROM c) s ON s.m > 0")
                 .arg(n));
    }
    void makeCallsFast()
    {
        exec(QStringLiteral("DROP VIEW v_ats_2"));
        exec(QStringLiteral("ALTER TABLE v_ats_2_rows RENAME TO v_ats_2"));
    }

    // One call record; a null QVariant duration is SQL NULL.
    void addCall(const QString &startTime, const QVariant &inp, const QVariant &outp, qint64 company = 1,
                 qint64 trunk = 10, qint64 route = 100, qint64 calling = 74951234567LL,
                 const QString &called = QStringLiteral("123"))
    {
        QSqlDatabase db = QSqlDatabase::database(QStringLiteral("fixture-writer"));
        insertCall(db, startTime, inp, outp, company, trunk, route, calling, called);
    }

    // Trunks (10, 100), (20, 200), (10, 101), a null trunk; holdings 1, 2.
    void addStandardLists()
    {
        exec(QStringLiteral("INSERT INTO ATS_DB VALUES (10, 100), (20, 200), (10, 101), (NULL, 300)"));
        exec(QStringLiteral("INSERT INTO vedun_holding VALUES (1, 'ООО «Связь»'), (2, 'АО Телеком')"));
    }

    // An INI file that points the program at this database.
    QString writeConfig(const QString &driver = QStringLiteral("QSQLITE"), const QString &password = QString())
    {
        const QString ini = m_dir.path() + QStringLiteral("/ats.ini");
        QFile f(ini);
        if (!f.open(QIODevice::WriteOnly))
            qFatal("fixture: cannot write %s", qPrintable(ini));
        f.write(QStringLiteral("[database]\ndriver=%1\ndatabase=%2\nuser=vedun\npassword=%3\n")
                    .arg(driver, m_path, password)
                    .toUtf8());
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return ini;
    }

    QString dir() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QString m_path;
};
