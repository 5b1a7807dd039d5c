// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/DbError.h"

#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>

class QSqlQuery;

// The result query: the one data set that holds the current report rows.
// Opening it runs the statement once and fetches every row; the grid, the totals,
// the chart and the printed report all read these same rows.
//
// Values are normalised so that every driver gives the same kinds: ISO texts
// "YYYY-MM-DD" become QDate, "YYYY-MM-DD HH:MM:SS" QDateTime; a date-time at
// midnight becomes QDate; numbers stay qlonglong or double; SQL NULL is a null QVariant,
// and so is the "::" that Oracle makes of the h:m:s text of a NULL sum.
class ResultQuery : public QObject
{
    Q_OBJECT
public:
    explicit ResultQuery(QObject *parent = nullptr);

    // Empty, as it starts: the program's connection (DatabaseThread::connectionName()).
    void setConnectionName(const QString &name) { m_connection = name; }
    void setSql(const QString &sql) { m_sql = sql; }
    QString sql() const { return m_sql; }
    void setBinds(const QList<BoundValue> &binds)
    {
        m_binds = binds;
        m_bindError.clear();
    }
    // A value of the statement could not be bound: opening fails with this text until
    // the next setBinds().
    void setBindError(const QString &text) { m_bindError = text; }
    QList<BoundValue> binds() const { return m_binds; }

    // Runs the statement and fetches all rows. On failure the query stays closed.
    bool open(DbError *error = nullptr);
    void close();
    bool isOpen() const { return m_open; }

    int rowCount() const { return int(m_rows.size()); }
    int columnCount() const { return int(m_columns.size()); }
    QStringList columnNames() const { return m_columns; }
    // Case-insensitive; -1 when there is no such column.
    int columnIndex(const QString &name) const;
    QVariant value(int row, int column) const;
    QVariant value(int row, const QString &column) const;

    // -1 when closed or empty.
    int currentRow() const { return m_current; }
    void setCurrentRow(int row);

    // Test and benchmark hook: fill the query with rows without a database.
    void setRows(const QStringList &columns, const QVector<QVector<QVariant>> &rows);

    static QVariant normalise(const QVariant &v);

    // On the thread that owns `connection`: prepares `sql`, binds `binds` (bindable() on a
    // server), runs it forward only, calls `begin` once it has run and `row` for each row. The
    // statement can be stopped (DatabaseThread::Statement) between rows. False with *failure
    // when it fails, or with none when it was stopped.
    static bool readForward(const QString &connection, const QString &sql, const QList<BoundValue> &binds,
                            const std::function<void(const QSqlQuery &)> &begin,
                            const std::function<void(const QSqlQuery &)> &row, DbError *failure);

    // A value as it is bound on a server: whole numbers as 32-bit integers where they
    // fit, otherwise as decimal text (Oracle's ODBC driver refuses 64-bit integer binds;
    // text compared with a NUMBER column is converted to a number, exactly, and the
    // column's index still serves); a null as a typed null (an untyped one goes to ODBC
    // as binary, which Oracle will not compare with a NUMBER). SQLite takes the values
    // as they are.
    static QVariant bindable(const QVariant &v);

signals:
    void opened();
    void closed();
    void currentRowChanged(int row);

private:
    QString m_connection;
    QString m_sql;
    QList<BoundValue> m_binds;
    QString m_bindError;
    bool m_open = false;
    QStringList m_columns;
    QVector<QVector<QVariant>> m_rows;
    int m_current = -1;
};
