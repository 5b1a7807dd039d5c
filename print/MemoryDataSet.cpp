// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/MemoryDataSet.h"

// Serves rows held in memory through the data set interface. Until open() succeeds the row count
// is 0 and value() gives an invalid QVariant, even though the rows are already there.
MemoryDataSet::MemoryDataSet(const QStringList &columns, const QVector<QVector<QVariant>> &rows)
    : m_columns(columns), m_rows(rows)
{
}

bool MemoryDataSet::open(QString *error)
{
    if (!m_openError.isEmpty()) {
        if (error)
            *error = m_openError;
        return false;
    }
    m_open = true;
    return true;
}

int MemoryDataSet::rowCount() const
{
    return m_open ? int(m_rows.size()) : 0;
}

int MemoryDataSet::columnIndex(const QString &column) const
{
    // Case is ignored, and of two columns with the same name the first wins.
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns.at(i).compare(column, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

bool MemoryDataSet::hasColumn(const QString &column) const
{
    return columnIndex(column) >= 0;
}

QVariant MemoryDataSet::value(int row, const QString &column) const
{
    const int c = columnIndex(column);
    // A row may be shorter than the column list, so the column is checked against the row itself
    // as well.
    if (!m_open || c < 0 || row < 0 || row >= m_rows.size() || c >= m_rows.at(row).size())
        return QVariant();
    return m_rows.at(row).at(c);
}

void MemoryDataSet::setCurrentRow(int row)
{
    m_current = row;
}
