#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest>

// A small call-records database in a temporary folder, laid out the way the program
// expects an embedded file. Tests add the rows they need.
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
        const QStringList ddl = {
            QStringLiteral("CREATE TABLE v_ats_2 (cdate TEXT, hon INTEGER, dayofweek INTEGER, start_time TEXT,"
                           " inp REAL, outp REAL, InpCalls INTEGER, OutpCalls INTEGER, id_company INTEGER,"
                           " trunk_number INTEGER, trunk_route_number INTEGER, calling_number INTEGER,"
                           " called_number TEXT)"),
            QStringLiteral("CREATE TABLE v_days (day TEXT PRIMARY KEY, dayofweek INTEGER)"),
            QStringLiteral("CREATE TABLE ATS_DB (TRUNK_NUMBER INTEGER, trunk_route_number INTEGER)"),
            QStringLiteral("CREATE TABLE vedun_holding (ID INTEGER, NAME TEXT)"),
        };
        for (const QString &s : ddl) {
            const QString object = s.section(QLatin1Char(' '), 2, 2);
            if (!skipObjects.contains(object))
                exec(s);
        }
        if (!skipObjects.contains(QStringLiteral("v_days"))) {
            // 2001-11-01 .. 2002-01-31 and 2026-12-01 .. 2026-12-31 are enough for the tests.
            exec(QStringLiteral(
                "WITH RECURSIVE d(x) AS (SELECT julianday('2001-11-01') UNION ALL SELECT x+1 FROM d"
                " WHERE x < julianday('2002-01-31')) INSERT INTO v_days SELECT date(x),"
                " (CAST(strftime('%w', date(x)) AS INTEGER) + 6) % 7 + 1 FROM d"));
            exec(QStringLiteral(
                "WITH RECURSIVE d(x) AS (SELECT julianday('2026-12-01') UNION ALL SELECT x+1 FROM d"
                " WHERE x < julianday('2026-12-31')) INSERT INTO v_days SELECT date(x),"
                " (CAST(strftime('%w', date(x)) AS INTEGER) + 6) % 7 + 1 FROM d"));
        }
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

    // One call record; the day, hour and weekday are derived from the start time.
    void addCall(const QString &startTime, double inp, double outp, qint64 company = 1, qint64 trunk = 10,
                 qint64 route = 100, qint64 calling = 74951234567LL, const QString &called = QStringLiteral("123"))
    {
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("fixture-writer")));
        q.prepare(QStringLiteral(
            "INSERT INTO v_ats_2 VALUES (date(:t), CAST(strftime('%H', :t) AS INTEGER),"
            " (CAST(strftime('%w', :t) AS INTEGER) + 6) % 7 + 1, :t, :inp, :outp, :ic, :oc, :co, :tr, :rt, :cg, :cd)"));
        q.bindValue(QStringLiteral(":t"), startTime);
        q.bindValue(QStringLiteral(":inp"), inp);
        q.bindValue(QStringLiteral(":outp"), outp);
        q.bindValue(QStringLiteral(":ic"), inp > 0 ? 1 : 0);
        q.bindValue(QStringLiteral(":oc"), outp > 0 ? 1 : 0);
        q.bindValue(QStringLiteral(":co"), company);
        q.bindValue(QStringLiteral(":tr"), trunk);
        q.bindValue(QStringLiteral(":rt"), route);
        q.bindValue(QStringLiteral(":cg"), calling);
        q.bindValue(QStringLiteral(":cd"), called);
        if (!q.exec())
            qFatal("fixture: %s", qPrintable(q.lastError().text()));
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
