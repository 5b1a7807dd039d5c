// SPDX-License-Identifier: GPL-3.0-or-later
#include "OracleShapedDriver.h"

#include "data/DatabaseThread.h"
#include "data/SqliteFunctions.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <QSqlResult>
#include <QVector>

#include <sqlite3.h>

#include <chrono>
#include <mutex>
#include <thread>

namespace {

// The slow statements still to come, for every connection.
struct Slow
{
    // Guards the three fields below as one set: slowNext() may write them on one thread while a
    // statement takes its turn on another.
    std::mutex mutex;
    int statements = 0;
    int milliseconds = 0;
    bool heard = true;
    // Takes one slow statement: its time, 0 when none is left; whether it hears a cancel.
    int take(bool *hears)
    {
        const std::lock_guard<std::mutex> lock(mutex);
        *hears = heard;
        // With two statements of 300 ms, the first two calls return 300 and the third returns 0.
        // The caller's flag is set before this test, so it has a value even when there is nothing
        // to wait for.
        if (statements <= 0)
            return 0;
        --statements;
        return milliseconds;
    }
};

Slow &slow()
{
    // Built at the first call, which C++ makes thread-safe, so no set-up order is needed between
    // connections.
    static Slow s;
    return s;
}

std::atomic<int> g_open{0};
std::atomic<int> g_slowRunning{0};
// It only grows. A waiting statement compares it with the value it saw at its start, so one
// increment releases the statements already waiting and none that starts later.
std::atomic<int> g_answers{0}; // counts answerSlowStatements()

QString defaultWords(int code)
{
    switch (code) {
    case 904: return QStringLiteral("invalid identifier");
    case 942: return QStringLiteral("table or view does not exist");
    case 1005: return QStringLiteral("null password given; logon denied");
    case 1013: return QStringLiteral("user requested cancel of current operation");
    case 1017: return QStringLiteral("invalid username/password; logon denied");
    case 3113: return QStringLiteral("end-of-file on communication channel");
    case 3114: return QStringLiteral("not connected to ORACLE");
    case 12154: return QStringLiteral("TNS:could not resolve the connect identifier specified");
    case 12170: return QStringLiteral("TNS:Connect timeout occurred");
    case 12514: return QStringLiteral("TNS:listener does not currently know of service requested in connect descriptor");
    case 12541: return QStringLiteral("TNS:no listener");
    case 28000: return QStringLiteral("the account is locked");
    case 28001: return QStringLiteral("the password has expired");
    case 28002: return QStringLiteral("the password will expire within 7 days");
    default: return QStringLiteral("error %1").arg(code);
    }
}

// Oracle's ODBC driver puts its own marks before the server's words.
QString odbcText(const QString &oracleText)
{
    return QStringLiteral("[Oracle][ODBC][Ora]") + oracleText;
}

// A text in the form the embedded files keep dates in, as the DATE it stands for.
QVariant asDate(const QString &s)
{
    // Anchored at both ends, so a text that merely contains a date stays a text. The time part is
    // optional as a whole: "2001-11-01" matches, "2001-11-01 10:20" does not.
    static const QRegularExpression form(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})(?: (\\d{2}):(\\d{2}):(\\d{2}))?$"));
    const QRegularExpressionMatch m = form.match(s);
    if (!m.hasMatch())
        return QVariant();
    const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    // Group 4 has length 0 when the text has no time part; the DATE then stands at midnight.
    const QTime t = m.capturedLength(4) ? QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt())
                                        : QTime(0, 0);
    // The right digits can still make no date, as "2001-02-30" does; the invalid value returned
    // here makes shaped() keep the text.
    if (!d.isValid() || !t.isValid())
        return QVariant();
    return QDateTime(d, t);
}

// One SQLite value as Oracle's driver would give the column's value.
QVariant shaped(const QVariant &v, QSql::NumericalPrecisionPolicy policy)
{
    // The NULL loses its type here, which is why run() has to find a column's type from another
    // row or from the declaration.
    if (v.isNull())
        return QVariant();
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Double: {
        // NUMBER: fetched in the form the precision policy asks for.
        switch (policy) {
        case QSql::LowPrecisionInt32:
            // The conversion cuts the fraction off: 2.7 arrives as 2.
            return int(v.toDouble());
        case QSql::LowPrecisionInt64:
            return qlonglong(v.toDouble());
        case QSql::LowPrecisionDouble:
            return v.toDouble();
        case QSql::HighPrecision:
        default:
            // High precision hands numbers over as text. Integers are printed from the 64-bit
            // value, so 74951234567 keeps every digit; a double gets at most 15 significant
            // digits, so 0.5 becomes "0.5".
            return v.typeId() == QMetaType::LongLong ? QString::number(v.toLongLong())
                                                     : QString::number(v.toDouble(), 'g', 15);
        }
    }
    case QMetaType::QString: {
        const QString s = v.toString();
        if (s.isEmpty())
            return QVariant(); // Oracle: '' is NULL
        const QVariant date = asDate(s);
        return date.isValid() ? date : QVariant(s);
    }
    default:
        return v;
    }
}

} // namespace

// A result held wholly in memory. run() steps the SQLite statement to its end, stores the shaped
// rows and finalizes it, so fetching afterwards only moves an index and no statement stays open on
// the driver's handle between fetches.
class OracleShapedResult : public QSqlResult
{
public:
    explicit OracleShapedResult(OracleShapedDriver *driver) : QSqlResult(driver), m_driver(driver) {}

protected:
    QVariant data(int i) override
    {
        // The position is negative before the first row and after the last, so both ends of it
        // need a check. Anything out of range gives an invalid value, which isNull() reports as
        // NULL.
        return at() >= 0 && at() < m_rows.size() && i >= 0 && i < m_rows.at(at()).size() ? m_rows.at(at()).at(i)
                                                                                         : QVariant();
    }
    bool isNull(int i) override { return data(i).isNull(); }
    bool reset(const QString &sql) override
    {
        m_sql = sql;
        return run(QVariantList());
    }
    bool prepare(const QString &sql) override
    {
        // Oracle reads a statement only when it runs: its errors come from exec.
        m_sql = sql;
        return true;
    }
    // The driver offers positional placeholders only, so Qt has already rewritten named ones as
    // question marks; the values come in the order of those marks.
    bool exec() override { return run(boundValues()); }
    bool fetch(int i) override
    {
        // A refused index leaves the position where it was.
        if (i < 0 || i >= m_rows.size())
            return false;
        setAt(i);
        return true;
    }
    bool fetchFirst() override { return fetch(0); }
    // An empty result asks for row -1 here, which fetch() refuses.
    bool fetchLast() override { return fetch(int(m_rows.size()) - 1); }
    int size() override { return -1; } // Oracle does not know a result's size before it is fetched
    int numRowsAffected() override { return m_affected; }
    QSqlRecord record() const override { return isActive() && isSelect() ? m_record : QSqlRecord(); }

private:
    bool fail(const QSqlError &e)
    {
        // Always false, so that run() can record the error and leave in one statement; run() has
        // already marked the result inactive by then.
        setLastError(e);
        return false;
    }

    // A value that Oracle's ODBC driver does not take, and the C type QODBC binds it as.
    static int refusedOdbcType(const QVariant &v)
    {
        if (!v.metaType().isValid())
            return -2; // SQL_C_BINARY: QODBC's choice for a value of no type
        // A qlonglong of 5 is refused whatever its size, with "Invalid SQL data type <-25>."; an
        // int of 5 gets 0 below, which means accepted.
        if (v.typeId() == QMetaType::LongLong)
            return -25; // SQL_C_SBIGINT
        if (v.typeId() == QMetaType::ULongLong)
            return -27; // SQL_C_UBIGINT
        return 0;
    }

    bool run(const QVariantList &binds)
    {
        // Everything from the previous run goes before the first possible failure, so a failed
        // statement never shows old rows, fields or counts.
        m_rows.clear();
        m_record = QSqlRecord();
        m_affected = -1;
        setActive(false);
        setAt(QSql::BeforeFirstRow);
        // Counted ahead of the checks, so refused and failing statements count too.
        ++m_driver->m_statements;
        // The values are checked before the dropped flag and the scripted failures, so a refused
        // bind uses up no entry of the failure queue.
        if (m_driver->mode() == OracleShapedDriver::Mode::Odbc) {
            for (const QVariant &v : binds) {
                if (const int type = refusedOdbcType(v))
                    return fail(QSqlError(QStringLiteral("QODBC: Unable to bind variable"),
                                          QStringLiteral("[Oracle][ODBC]Invalid SQL data type <%1>.").arg(type),
                                          QSqlError::StatementError, QStringLiteral("0")));
            }
        }
        // A dropped connection fails ahead of the queue and leaves its entries in place; the next
        // successful open() clears them.
        if (m_driver->m_dropped)
            return fail(m_driver->statementError(3113, QString()));
        if (!m_driver->m_failures.isEmpty()) {
            // First in, first out: two calls of failNextExec() fail the next two statements in the
            // order they were queued.
            const auto f = m_driver->m_failures.takeFirst();
            return fail(m_driver->statementError(f.first, f.second));
        }
        // A cancel reaches only the statement that runs when it comes.
        m_driver->m_cancelled = false;
        bool hears = true;
        if (const int ms = slow().take(&hears)) {
            ++g_slowRunning;
            // The steady clock keeps the wait's length when the system time is changed.
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
            const int answers = g_answers;
            // Three things end the wait: a cancel this statement hears, answerSlowStatements(), or
            // the deadline. It polls every 5 ms, so each is noticed with a small delay.
            while (!(hears && m_driver->m_cancelled) && g_answers == answers && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            --g_slowRunning;
            // Only a heard cancel fails the statement. After an answer or the deadline it goes on
            // to run in SQLite, where the step loop does not look at the flag.
            if (hears && m_driver->m_cancelled)
                return fail(m_driver->statementError(1013, QString()));
        }
        sqlite3 *db = m_driver->m_db;
        sqlite3_stmt *st = nullptr;
        const QByteArray sql = m_sql.toUtf8();
        // SQLite reports success with no statement for text that is empty or only a comment; that
        // counts as a failure here. Only the first statement of the text is compiled.
        if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &st, nullptr) != SQLITE_OK || !st)
            return fail(m_driver->statementError(QString::fromUtf8(sqlite3_errmsg(db)), QString()));
        // SQLite numbers parameters from 1, the list from 0.
        for (int i = 0; i < binds.size(); ++i)
            bind(st, i + 1, binds.at(i));
        const int n = sqlite3_column_count(st);
        const QSql::NumericalPrecisionPolicy policy = numericalPrecisionPolicy();
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            QVector<QVariant> row(n);
            for (int i = 0; i < n; ++i)
                row[i] = shaped(column(st, i), policy);
            m_rows.push_back(row);
        }
        if (rc != SQLITE_DONE) {
            // The message belongs to the connection and a later call may replace it, so it is
            // copied before the statement is finalized.
            const QString why = QString::fromUtf8(sqlite3_errmsg(db));
            sqlite3_finalize(st);
            // An error in the middle of the rows drops those already read; the caller sees no
            // partial result.
            m_rows.clear();
            return fail(m_driver->statementError(why, QString()));
        }
        // The fields are built after the rows because a column's type comes from its first value
        // that is not NULL. They must still come before the finalize, since the names belong to
        // the statement.
        for (int i = 0; i < n; ++i) {
            const QString name = QString::fromUtf8(sqlite3_column_name(st, i));
            // Oracle turns unquoted names to upper case and keeps quoted ones: day gives DAY,
            // while day AS "Day" gives Day. The search covers the whole statement, not just the
            // select list.
            const bool quoted = m_sql.contains(QLatin1Char('"') + name + QLatin1Char('"'));
            // This type stands when the result has no rows or the column holds only NULLs.
            QMetaType type = declaredType(sqlite3_column_decltype(st, i), policy);
            for (const auto &row : std::as_const(m_rows)) {
                if (!row.at(i).isNull()) {
                    type = row.at(i).metaType();
                    break;
                }
            }
            m_record.append(QSqlField(quoted ? name : name.toUpper(), type));
        }
        sqlite3_finalize(st);
        // A statement that returns columns reports 0 changed rows; others report SQLite's count.
        // After a failure it stays -1.
        m_affected = n > 0 ? 0 : sqlite3_changes(db);
        setSelect(n > 0);
        setActive(true);
        return true;
    }

    static void bind(sqlite3_stmt *st, int i, const QVariant &v)
    {
        if (v.isNull()) {
            sqlite3_bind_null(st, i);
            return;
        }
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::Bool:
            sqlite3_bind_int64(st, i, v.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            sqlite3_bind_double(st, i, v.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray b = v.toByteArray();
            // SQLITE_TRANSIENT makes SQLite take its own copy, which it needs because the local
            // array is gone before the first step. The text below is bound the same way.
            sqlite3_bind_blob(st, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
            break;
        }
        // Other types go in as their text form; a QDate becomes "2001-11-01", the form the
        // calendar's days are stored in.
        default: {
            const QByteArray t = v.toString().toUtf8();
            sqlite3_bind_text(st, i, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            break;
        }
        }
    }

    static QVariant column(sqlite3_stmt *st, int i)
    {
        // SQLite types each value, not each column, so the type is asked anew for every row.
        switch (sqlite3_column_type(st, i)) {
        case SQLITE_INTEGER:
            return qlonglong(sqlite3_column_int64(st, i));
        case SQLITE_FLOAT:
            return sqlite3_column_double(st, i);
        case SQLITE_TEXT:
            // The bytes are valid only until the next step, so they are copied here; the explicit
            // length keeps a text that contains zero bytes whole.
            return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, i)),
                                     sqlite3_column_bytes(st, i));
        case SQLITE_BLOB:
            return QByteArray(static_cast<const char *>(sqlite3_column_blob(st, i)), sqlite3_column_bytes(st, i));
        default:
            return QVariant();
        }
    }

    // The kind of a column that holds only NULLs: NUMBER where the table declares a number.
    static QMetaType declaredType(const char *decl, QSql::NumericalPrecisionPolicy policy)
    {
        // An expression such as count(*) has no declared type and gives a null pointer, which is
        // read as an empty declaration and ends as a text column.
        const QByteArray d = QByteArray(decl ? decl : "").toUpper();
        for (const char *numeric : {"INT", "REAL", "NUM", "FLOA", "DOUB"}) {
            // A sample number goes through shaped() so that an all-NULL column gets the type its
            // numbers would have had: double under LowPrecisionDouble, text under HighPrecision.
            if (d.contains(numeric))
                return shaped(QVariant(0.5), policy).metaType();
        }
        return QMetaType::fromType<QString>();
    }

    OracleShapedDriver *m_driver;
    QString m_sql;
    QVector<QVector<QVariant>> m_rows;
    QSqlRecord m_record;
    int m_affected = -1;
};

OracleShapedDriver::LoginScript &OracleShapedDriver::script()
{
    // One script for both modes and all connections. open() counts its attempts and uses up its
    // answers, so what one login takes is gone for the next.
    static LoginScript s;
    return s;
}

namespace {

struct ShapedCreator : QSqlDriverCreatorBase
{
    explicit ShapedCreator(OracleShapedDriver::Mode m) : mode(m) {}
    QSqlDriver *createObject() const override { return new OracleShapedDriver(mode); }
    OracleShapedDriver::Mode mode;
};

} // namespace

void OracleShapedDriver::registerDrivers()
{
    // routeDriver() calls this each time it is asked for a name, so repeats must do nothing.
    static bool done = false;
    if (done)
        return;
    done = true;
    // Qt takes ownership of the creators.
    QSqlDatabase::registerSqlDriver(QLatin1String(ociName), new ShapedCreator(Mode::Oci));
    QSqlDatabase::registerSqlDriver(QLatin1String(odbcName), new ShapedCreator(Mode::Odbc));
    // As SQLCancel on the statement's handle would: the running statement ends with
    // ORA-01013. Mode Oci has nothing of the kind, as QOCI has not.
    DatabaseThread::setCancel(QLatin1String(odbcName), [](const QSqlQuery &running) {
        // A query that runs on another driver casts to null and is passed over.
        if (const auto *d = qobject_cast<const OracleShapedDriver *>(running.driver()))
            d->cancel();
    });
}

void OracleShapedDriver::slowNext(int statements, int milliseconds, Cancels cancels)
{
    Slow &s = slow();
    const std::lock_guard<std::mutex> lock(s.mutex);
    // Replaces what is left instead of adding to it, so a count of 0 ends the slow statements
    // still to come. Negative values become 0.
    s.statements = qMax(0, statements);
    s.milliseconds = qMax(0, milliseconds);
    s.heard = cancels == Cancels::Heard;
}

int OracleShapedDriver::slowLeft()
{
    Slow &s = slow();
    const std::lock_guard<std::mutex> lock(s.mutex);
    // A statement that is already waiting has been taken off this count; slowRunning() has it.
    return s.statements;
}

void OracleShapedDriver::answerSlowStatements()
{
    ++g_answers;
}

int OracleShapedDriver::openConnections()
{
    return g_open;
}

int OracleShapedDriver::slowRunning()
{
    return g_slowRunning;
}

void OracleShapedDriver::cancel() const
{
    ++m_cancelsAsked;
    // With no statement waiting, the flag has no effect: the next run() clears it before its wait.
    m_cancelled = true;
}

OracleShapedDriver *OracleShapedDriver::of(const QSqlDatabase &db)
{
    // Null when the connection uses another driver.
    return qobject_cast<OracleShapedDriver *>(db.driver());
}

// The number is padded to five digits: 942 gives "ORA-00942: table or view does not exist" and the
// line break.
QString OracleShapedDriver::oracleText(int code, const QString &words)
{
    // OCIErrorGet ends its text with a line break.
    return QStringLiteral("ORA-%1: %2\n")
        .arg(code, 5, 10, QLatin1Char('0'))
        .arg(words.isEmpty() ? defaultWords(code) : words);
}

OracleShapedDriver::OracleShapedDriver(Mode mode, QObject *parent)
    : QSqlDriver(parent)
    , m_mode(mode)
{
}

OracleShapedDriver::~OracleShapedDriver()
{
    // The SQLite handle is this class's own, so it must be released here.
    close();
}

void OracleShapedDriver::failNextExec(int code, const QString &words)
{
    m_failures.append(qMakePair(code, words));
}

void OracleShapedDriver::drop()
{
    // The connection still reports itself open; each statement fails with 3113 until close() or a
    // new login resets the flag.
    m_dropped = true;
}

bool OracleShapedDriver::hasFeature(DriverFeature feature) const
{
    // What is left out matters as well: without Transactions, QSqlDatabase::transaction() returns
    // false, and without QuerySize callers cannot rely on size().
    switch (feature) {
    case PreparedQueries:
    case PositionalPlaceholders:
    case Unicode:
    case LowPrecisionNumbers:
        return true;
    default:
        return false;
    }
}

QSqlError OracleShapedDriver::statementError(int code, const QString &words) const
{
    return statementError(oracleText(code, words), QString::number(code));
}

QSqlError OracleShapedDriver::statementError(const QString &databaseText, const QString &nativeCode) const
{
    // Errors raised inside SQLite in Oracle's words (as the tests' own functions may) keep
    // their number; SQLite's own words keep SQLite's text.
    QString text = databaseText;
    QString code = nativeCode;
    static const QRegularExpression ora(QStringLiteral("ORA-(\\d{5})"));
    static const QRegularExpression noTable(QStringLiteral("^no such table: (\\S+)"));
    static const QRegularExpression noColumn(QStringLiteral("^no such column: (\\S+)"));
    // A code given by the caller wins and its text stays as it is. Only SQLite's messages come
    // without one and are searched for a number.
    if (code.isEmpty()) {
        QRegularExpressionMatch m;
        if ((m = ora.match(text)).hasMatch()) {
            // The conversion drops the leading zeros: "ORA-00904" gives the code "904", the same
            // form the overload above passes.
            code = QString::number(m.captured(1).toInt());
            if (!text.endsWith(QLatin1Char('\n')))
                text += QLatin1Char('\n');
        } else if (noTable.match(text).hasMatch()) {
            code = QStringLiteral("942");
            text = oracleText(942);
        } else if ((m = noColumn.match(text)).hasMatch()) {
            code = QStringLiteral("904");
            // "no such column: foo" becomes ORA-00904 with "FOO" in quotes before the words.
            // SQLite text that fits none of the patterns keeps an empty code.
            text = oracleText(904, QStringLiteral("\"%1\": invalid identifier").arg(m.captured(1).toUpper()));
        }
    }
    if (m_mode == Mode::Odbc)
        return QSqlError(QStringLiteral("QODBC: Unable to execute statement"), odbcText(text),
                         QSqlError::StatementError, code);
    return QSqlError(QCoreApplication::translate("QOCIResult", "Unable to execute statement"), text,
                     QSqlError::StatementError, code);
}

bool OracleShapedDriver::open(const QString &db, const QString &user, const QString &password, const QString &,
                              int, const QString &)
{
    // Opening twice without this would lose the first handle and leave openConnections() one too
    // high.
    if (isOpen())
        close();
    LoginScript &s = script();
    ++s.attempts;
    // A scripted code other than 0 decides the login and skips the password checks. A 0, or no
    // answer left, lets the user and password decide.
    int code = s.answers.isEmpty() ? 0 : s.answers.takeFirst();
    if (code == 0 && !user.isEmpty() && password.isEmpty())
        code = 1005;
    else if (code == 0 && (user.compare(s.user, Qt::CaseInsensitive) != 0 || password != s.password))
        code = 1017;
    // The database name is the net service name: one that names no existing file is not known.
    if (code == 0 || code == 28002) {
        QString why;
        // Read-only, so a missing file fails the login instead of being created.
        if (sqlite3_open_v2(QFile::encodeName(db).constData(), &m_db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK
            || !SqliteFunctions::registerAll(m_db, &why)) {
            // SQLite can hand out a handle even when the open fails, so it is closed here; the
            // null that follows keeps close() from lowering a count that was never raised.
            sqlite3_close(m_db);
            m_db = nullptr;
            code = 12154;
        } else {
            // A locked database is retried for up to 5 seconds before a statement fails.
            sqlite3_busy_timeout(m_db, 5000);
            // Oracle's view of the login's own account, in its grace period after 28002.
            const QByteArray view = QByteArray("CREATE TEMP VIEW user_users AS SELECT '")
                                    + (code == 28002 ? "EXPIRED(GRACE)" : "OPEN")
                                    + "' AS account_status, '2026-12-27 00:00:00' AS expiry_date";
            // Temporary objects live outside the main file, so the view can be made on a read-only
            // connection and goes away with it.
            sqlite3_exec(m_db, view.constData(), nullptr, nullptr, nullptr);
        }
    }
    if (code != 0 && code != 28002) {
        const QString text = oracleText(code);
        if (m_mode == Mode::Odbc)
            setLastError(QSqlError(QStringLiteral("QODBC: Unable to connect"), odbcText(text),
                                   QSqlError::ConnectionError, QString::number(code)));
        else
            setLastError(QSqlError(tr("Unable to logon"), text, QSqlError::ConnectionError, QString::number(code)));
        setOpenError(true);
        return false;
    }
    // A login that succeeds with a word from the server (28002) leaves no trace: QOCI and
    // QODBC both take OCI_SUCCESS_WITH_INFO / SQL_SUCCESS_WITH_INFO as plain success. Only
    // the account's status in USER_USERS tells.
    m_dropped = false;
    m_statements = 0;
    // Failures queued before the login are discarded, so a test calls failNextExec() after
    // opening.
    m_failures.clear();
    ++g_open;
    setOpen(true);
    setOpenError(false);
    return true;
}

void OracleShapedDriver::close()
{
    // The handle marks a counted login. open(), the destructor and callers may all close, and the
    // count still falls once per login.
    if (m_db) {
        sqlite3_close(m_db);
        m_db = nullptr;
        --g_open;
    }
    m_dropped = false;
    if (isOpen()) {
        setOpen(false);
        setOpenError(false);
    }
}

QSqlResult *OracleShapedDriver::createResult() const
{
    // Running a statement changes the driver's counters, queue and flags, so the result needs it
    // non-const although Qt declares this method const.
    return new OracleShapedResult(const_cast<OracleShapedDriver *>(this));
}
