// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/ResultQueryDataSet.h"

#include "data/ResultQuery.h"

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
    const QVariant v = m_query->value(row, column);
    // A null incoming or outgoing figure (Oracle's SUM over no durations, or a view's null
    // for the other direction) counts as 0, as on the screen: in the band scripts' running
    // totals a null would leave the printed totals empty from that row on.
    if (v.isNull() && (column.compare(QLatin1String("I"), Qt::CaseInsensitive) == 0
                       || column.compare(QLatin1String("O"), Qt::CaseInsensitive) == 0))
        return QVariant(0LL);
    return v;
}

void ResultQueryDataSet::setCurrentRow(int row)
{
    m_query->setCurrentRow(row);
}
