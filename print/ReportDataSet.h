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
    // Called as the walk reaches each row, so views over the same rows can follow.
    virtual void setCurrentRow(int row) = 0;
};
