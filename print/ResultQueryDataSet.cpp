#include "print/ResultQueryDataSet.h"

#include "report/ResultQuery.h"

bool ResultQueryDataSet::open(QString *error)
{
    if (m_query->isOpen())
        return true;
    DbError e;
    if (m_query->open(&e))
        return true;
    if (error)
        *error = e.text();
    return false;
}

int ResultQueryDataSet::rowCount() const
{
    return m_query->rowCount();
}

bool ResultQueryDataSet::hasColumn(const QString &column) const
{
    return m_query->columnIndex(column) >= 0;
}

QVariant ResultQueryDataSet::value(int row, const QString &column) const
{
    return m_query->value(row, column);
}

void ResultQueryDataSet::setCurrentRow(int row)
{
    m_query->setCurrentRow(row);
}
