// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QVariant>

// The rows a data-bound band walks. Values: QDate for days, qlonglong or double
// numbers, QString texts, a null QVariant for SQL NULL.
class ReportDataSet
{
public:
    virtual ~ReportDataSet();
    // Opens the rows when they are closed; an open set stays as it is.
    virtual bool open(QString *error) = 0;
    virtual int rowCount() const = 0;
    // Column names are matched without regard to case.
    virtual bool hasColumn(const QString &column) const = 0;
    virtual QVariant value(int row, const QString &column) const = 0;
    // Called once when a walk over the rows ends, with the row it ended on, so that views
    // over the same rows show where it stopped. Never called for each row: a view that
    // follows (a grid) would be moved and painted as many times as there are rows.
    virtual void setCurrentRow(int row) = 0;
};
