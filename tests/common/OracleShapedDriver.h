// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QPair>
#include <QSqlDriver>
#include <QString>

#include <atomic>

struct sqlite3;

// A Qt SQL driver for the tests that runs statements on an SQLite file and answers the way
// Qt's Oracle drivers do: QOCI, or QODBC over Oracle's ODBC driver. The database name is
// the SQLite file; the program's statements run on it through the SQLite functions.
//
// What it gives back, as those drivers do under QSql::LowPrecisionDouble:
// - column names in upper case, unless the statement writes the name in double quotes;
// - every number as a double (other policies: int, qlonglong, or decimal text);
// - texts of the form YYYY-MM-DD or YYYY-MM-DD HH:MM:SS (how the embedded files keep
//   dates) as QDateTime, other texts as QString; Oracle keeps no empty strings, so ''
//   arrives as NULL; NULL as a null QVariant;
// - errors as Oracle words them, with the ORA- number as the native code.
// Logins are judged by the script below; a session can be dropped and a statement made
// to fail, or to take its time, on demand. A slow statement can be cancelled from another
// thread as Oracle's call would be: in mode Odbc the program's database thread can do it
// (as SQLCancel does), in mode Oci it cannot (QOCI gives no way), and the session is
// abandoned instead.
class OracleShapedDriver : public QSqlDriver
{
    Q_OBJECT
public:
    enum class Mode {
        Oci,  // as QOCI
        Odbc, // as QODBC over Oracle's ODBC driver: 64-bit and untyped null binds refused
    };

    static constexpr const char *ociName = "ATS_ORACLE_SHAPED";
    static constexpr const char *odbcName = "ATS_ODBC_SHAPED";

    // How the next logins answer (for every connection of both modes).
    struct LoginScript
    {
        QString user = QStringLiteral("vedun"); // letter case ignored, as Oracle does
        QString password = QStringLiteral("right");
        // ORA- numbers that the next logins answer with, one per login; 0 judges the
        // password. 28002 (the password will expire) lets the login through.
        QList<int> answers;
        int attempts = 0; // logins tried since reset()
        void reset() { *this = LoginScript(); }
    };
    static LoginScript &script();

    // The next `statements` statements run on any connection of either mode each take
    // `milliseconds` in their exec, unless cancelled; a cancelled one fails with ORA-01013.
    // A server that does not hear the cancel (one that hangs) lets them run their time.
    // slowNext(0, 0) makes them quick again.
    enum class Cancels { Heard, Unheard };
    static void slowNext(int statements, int milliseconds, Cancels cancels = Cancels::Heard);
    // Slow statements still to come.
    static int slowLeft();
    // The server answers at last: the slow statements that run now end as if their time
    // had passed.
    static void answerSlowStatements();
    // Connections open now, over all drivers of both modes (any thread).
    static int openConnections();
    // Statements in their slow part now (any thread).
    static int slowRunning();

    // Registers both names with QSqlDatabase; more calls do nothing.
    static void registerDrivers();
    // The shaped driver behind a connection; null when it is another driver.
    static OracleShapedDriver *of(const QSqlDatabase &db);
    // Oracle's text of an error number, as "ORA-01017: invalid username/password; logon denied".
    static QString oracleText(int code, const QString &words = QString());

    explicit OracleShapedDriver(Mode mode, QObject *parent = nullptr);
    ~OracleShapedDriver() override;

    Mode mode() const { return m_mode; }

    // The next statement run fails with this Oracle error; errors queue up.
    void failNextExec(int code, const QString &words = QString());
    // The server session is gone: the connection still says it is open, as Oracle's does,
    // and every statement fails with ORA-03113 until it is closed and opened again.
    void drop();
    bool isDropped() const { return m_dropped; }
    // Statements run since the connection opened, failed ones included.
    int statementsRun() const { return m_statements; }
    // Ends the slow statement that runs now with ORA-01013, from any thread; a cancel
    // between statements does nothing, as Oracle's does not. Counts every cancel asked for.
    void cancel() const;
    int cancelsAsked() const { return m_cancelsAsked; }

    bool hasFeature(DriverFeature feature) const override;
    bool open(const QString &db, const QString &user, const QString &password, const QString &host, int port,
              const QString &options) override;
    void close() override;
    QSqlResult *createResult() const override;

private:
    friend class OracleShapedResult;
    QSqlError statementError(int code, const QString &words) const;
    QSqlError statementError(const QString &databaseText, const QString &nativeCode) const;

    Mode m_mode;
    sqlite3 *m_db = nullptr; // the file underneath, read-only. Through libsqlite3 itself:
                             // an inner QSQLITE connection would need QSqlDatabase's registry,
                             // which removeDatabase() holds locked while it closes this driver.
    bool m_dropped = false;
    int m_statements = 0;
    QList<QPair<int, QString>> m_failures;
    mutable std::atomic<bool> m_cancelled{false};
    mutable std::atomic<int> m_cancelsAsked{0};
};
