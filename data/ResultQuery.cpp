// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/ResultQuery.h"

#include "data/Connector.h"
#include "data/DatabaseThread.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <limits>
#include <memory>

namespace {

// Runs a statement on the database thread and keeps its whole result in memory, with values
// brought to a few common types. open() closes the old result, lets readForward() fill a separate
// buffer, and moves that buffer into the members only after success. setRows() fills the same
// members from given rows without a database. Both end with the opened signal, when columns, rows
// and the current row already agree.
bool isDigits(const QString &s, int from, int n)
{
    for (int i = from; i < from + n; ++i) {
        if (!s.at(i).isDigit())
            return false;
    }
    return true;
}

} // namespace

ResultQuery::ResultQuery(QObject *parent)
    : QObject(parent)
{
}

// Gives equal data one form whichever driver it came from: whole numbers as qlonglong, floats as
// double, day texts as dates. open() and setRows() both pass their cells through here. Types not
// listed are returned unchanged.
QVariant ResultQuery::normalise(const QVariant &v)
{
    // A typed null loses its type here, so later code meets a single kind of null.
    if (v.isNull())
        return QVariant();
    switch (v.typeId()) {
    case QMetaType::QString: {
        const QString s = v.toString();
        // A duration text of a group without any duration: Oracle's || takes a NULL for
        // an empty text, so the statement's h:m:s of a NULL sum reads "::" there where
        // SQLite gives NULL. Both are the empty text of a day without calls.
        if (s == QLatin1String("::"))
            return QVariant();
        // The length is tested first, which keeps the fixed positions below inside the text.
        // "2024-03-05" passes; "2024-3-5" has 8 characters and stays a text.
        if ((s.size() == 10 || s.size() == 19) && isDigits(s, 0, 4) && s.at(4) == u'-'
            && isDigits(s, 5, 2) && s.at(7) == u'-' && isDigits(s, 8, 2)) {
            const QDate d(s.left(4).toInt(), s.mid(5, 2).toInt(), s.mid(8, 2).toInt());
            // The right shape is not enough: "2024-02-30" is no day and is returned as the text it
            // was.
            if (!d.isValid())
                return v;
            if (s.size() == 10)
                return d;
            if (s.at(10) == u' ' && isDigits(s, 11, 2) && s.at(13) == u':' && isDigits(s, 14, 2)
                && s.at(16) == u':' && isDigits(s, 17, 2)) {
                const QTime t(s.mid(11, 2).toInt(), s.mid(14, 2).toInt(), s.mid(17, 2).toInt());
                // "2024-03-05 00:00:00" becomes the plain date, "2024-03-05 14:07:09" a date with
                // time. With an hour of 25 the time is invalid and the text is returned below.
                if (t.isValid())
                    return t == QTime(0, 0) ? QVariant(d) : QVariant(QDateTime(d, t));
            }
        }
        return v;
    }
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        // The same midnight rule as for texts, so a driver with real date types gives the same
        // values.
        if (dt.time() == QTime(0, 0))
            return dt.date();
        return dt;
    }
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::Short:
        return v.toLongLong();
    case QMetaType::Float:
        return v.toDouble();
    default:
        return v;
    }
}

// Prepares a value for drivers other than QSQLITE; readForward() binds the value unchanged for
// that one.
QVariant ResultQuery::bindable(const QVariant &v)
{
    const int type = v.typeId();
    if (v.isNull()) {
        // A text keeps its type; anything else is compared with numbers.
        return type == QMetaType::QString ? QVariant(QMetaType::fromType<QString>())
                                          : QVariant(QMetaType::fromType<int>());
    }
    switch (type) {
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::UInt: {
        const qlonglong n = v.toLongLong();
        // 2147483647 still goes as an int, while 3000000000 is bound as the text "3000000000"
        // instead of being cut to 32 bits.
        if (n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max())
            return int(n);
        return QString::number(n);
    }
    case QMetaType::ULongLong:
    case QMetaType::ULong: {
        const qulonglong n = v.toULongLong();
        // An unsigned value has no lower limit to check, and the limit is cast so that the
        // comparison stays unsigned.
        if (n <= qulonglong(std::numeric_limits<int>::max()))
            return int(n);
        return QString::number(n);
    }
    default:
        return v;
    }
}

bool ResultQuery::open(DbError *error)
{
    // The old rows go before anything can fail, so after a false return the query is closed and
    // empty.
    close();
    if (!m_bindError.isEmpty()) {
        if (error)
            *error = DbError{m_bindError, QString()};
        return false;
    }
    struct Fetched
    {
        bool ok = false;
        DbError error;
        QStringList columns;
        QVector<QVector<QVariant>> rows;
    };
    // Filled on the database thread, taken here once it has ended: nothing reads the rows
    // while they come, and a stopped statement leaves this query closed.
    const auto fetched = std::make_shared<Fetched>();
    // Copies for the other thread: the lambda captures these and the shared buffer but not this
    // object, whose members therefore stay with the calling thread.
    const QString sql = m_sql;
    const QList<BoundValue> binds = m_binds;
    const QString named = m_connection;
    const DatabaseThread::End end = DatabaseThread::call([fetched, sql, binds, named] {
        const QString connection = named.isEmpty() ? DatabaseThread::connectionName() : named;
        // The false keeps Qt from opening the connection by itself; a closed one is reported as an
        // error.
        if (!QSqlDatabase::database(connection, false).isOpen()) {
            fetched->error = DbError{tr("Нет соединения с базой данных"), QString()};
            return;
        }
        // The connection may be opened again between two runs: each takes it afresh.
        const auto run = [&](DbError *failure) {
            int n = 0;
            // Called after each successful execution. It drops the columns and rows an earlier run
            // may have left half read, so a repeated run does not add to them.
            const auto begin = [&](const QSqlQuery &q) {
                const QSqlRecord rec = q.record();
                n = rec.count();
                fetched->columns.clear();
                fetched->columns.reserve(n);
                for (int i = 0; i < n; ++i)
                    fetched->columns << rec.fieldName(i);
                fetched->rows.clear();
            };
            const auto row = [&](const QSqlQuery &q) {
                QVector<QVariant> values(n);
                for (int i = 0; i < n; ++i)
                    values[i] = normalise(q.value(i));
                fetched->rows.push_back(std::move(values));
            };
            return readForward(connection, sql, binds, begin, row, failure);
        };
        fetched->ok = SqlConnector::runStatement(connection, run, &fetched->error);
    });
    // The buffer is not looked at unless the call ended as Done.
    if (end != DatabaseThread::End::Done) {
        if (error)
            *error = DatabaseThread::stopError(end);
        return false;
    }
    if (!fetched->ok) {
        if (error)
            *error = fetched->error;
        return false;
    }
    QStringList columns = std::move(fetched->columns);
    QVector<QVector<QVariant>> rows = std::move(fetched->rows);
    m_columns = columns;
    m_rows = std::move(rows);
    m_open = true;
    // -1 means no current row. The first row becomes current without currentRowChanged, so a
    // listener has to take it from opened.
    m_current = m_rows.isEmpty() ? -1 : 0;
    emit opened();
    return true;
}

// Executes the statement once, calling begin after execution and then row for each record in
// order. It returns false both on an error and on a stop; on a stop *failure is left untouched.
bool ResultQuery::readForward(const QString &connection, const QString &sql, const QList<BoundValue> &binds,
                              const std::function<void(const QSqlQuery &)> &begin,
                              const std::function<void(const QSqlQuery &)> &row, DbError *failure)
{
    QSqlDatabase db = QSqlDatabase::database(connection, false);
    const bool native = db.driverName() == QLatin1String("QSQLITE");
    QSqlQuery q(db);
    // Records are visited once with next(), so the result need not be kept for moving back.
    q.setForwardOnly(true);
    if (!native)
        q.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    if (!q.prepare(sql)) {
        *failure = DbError::fromSql(q.lastError());
        return false;
    }
    const DatabaseThread::Statement running(q);
    // Asked before execution too, so a stop that has already come spares the statement.
    if (running.stopped())
        return false;
    for (const BoundValue &b : binds)
        q.bindValue(QLatin1Char(':') + b.name, native ? b.value : bindable(b.value));
    if (!q.exec()) {
        *failure = DbError::fromSql(q.lastError());
        return false;
    }
    begin(q);
    while (q.next()) {
        row(q);
        running.rowRead();
        if (running.stopped())
            return false;
    }
    // next() returns false at the end of the rows and on an error alike; only lastError() tells a
    // complete result from a broken one.
    if (q.lastError().isValid()) {
        *failure = DbError::fromSql(q.lastError());
        return false;
    }
    return true;
}

void ResultQuery::close()
{
    // Closing twice emits nothing the second time. m_columns is not cleared below, so the column
    // names outlive the rows.
    if (!m_open && m_rows.isEmpty())
        return;
    m_open = false;
    m_rows.clear();
    m_current = -1;
    emit closed();
}

int ResultQuery::columnIndex(const QString &name) const
{
    // Case is ignored, and of several columns with the same name the first is found.
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QVariant ResultQuery::value(int row, int column) const
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_columns.size())
        return QVariant();
    return m_rows.at(row).at(column);
}

QVariant ResultQuery::value(int row, const QString &column) const
{
    // An unknown name gives -1, which the range check of the other overload turns into a null
    // value.
    return value(row, columnIndex(column));
}

void ResultQuery::setCurrentRow(int row)
{
    // Setting the row that is already current emits nothing, which also ends a loop between two
    // listeners that set each other.
    if (!m_open || row < 0 || row >= m_rows.size() || row == m_current)
        return;
    m_current = row;
    emit currentRowChanged(row);
}

void ResultQuery::setRows(const QStringList &columns, const QVector<QVector<QVariant>> &rows)
{
    close();
    m_columns = columns;
    m_rows.clear();
    m_rows.reserve(rows.size());
    for (const auto &r : rows) {
        // Each row gets exactly as many cells as there are columns, because value() checks the
        // column against m_columns alone. With 3 columns, a row of 2 gets a null third cell, and a
        // row of 4 loses its last.
        QVector<QVariant> row(columns.size());
        for (int i = 0; i < columns.size() && i < r.size(); ++i)
            row[i] = normalise(r.at(i));
        m_rows.push_back(std::move(row));
    }
    m_open = true;
    m_current = m_rows.isEmpty() ? -1 : 0;
    emit opened();
}
