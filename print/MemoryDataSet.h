// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "print/ReportDataSet.h"

#include <QStringList>
#include <QVector>

// Rows held in memory; for tests and for documents built without a database.
class MemoryDataSet : public ReportDataSet
{
public:
    MemoryDataSet() = default;
    MemoryDataSet(const QStringList &columns, const QVector<QVector<QVariant>> &rows);

    // When set, open() fails with this message.
    void setOpenError(const QString &message) { m_openError = message; }
    bool isOpen() const { return m_open; }
    int currentRow() const { return m_current; }

    bool open(QString *error) override;
    int rowCount() const override;
    bool hasColumn(const QString &column) const override;
    QVariant value(int row, const QString &column) const override;
    void setCurrentRow(int row) override;

private:
    int columnIndex(const QString &column) const;

    QStringList m_columns;
    QVector<QVector<QVariant>> m_rows;
    QString m_openError;
    bool m_open = false;
    int m_current = -1;
};
