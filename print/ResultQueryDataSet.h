// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "print/ReportDataSet.h"

class ResultQuery;

// frDBDataSet1: gives the result query's rows to the bands bound to it, first to last.
class ResultQueryDataSet : public ReportDataSet
{
public:
    explicit ResultQueryDataSet(ResultQuery *query) : m_query(query) {}
    bool open(QString *error) override;
    int rowCount() const override;
    bool hasColumn(const QString &column) const override;
    QVariant value(int row, const QString &column) const override;
    void setCurrentRow(int row) override;

private:
    ResultQuery *m_query;
};
