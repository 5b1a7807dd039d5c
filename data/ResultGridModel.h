// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractTableModel>
#include <QLocale>
#include <QPointer>

class ResultQuery;

// Read-only table over the rows the result query already holds; fetches nothing itself.
// While the query is closed the model has no rows and no columns.
class ResultGridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit ResultGridModel(QObject *parent = nullptr);

    void setQuery(ResultQuery *query);
    ResultQuery *query() const { return m_query; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // The grid's text of a result value: days DD.MM.YYYY, numbers in the current
    // default locale without group separators, null as an empty text.
    // Whether the value is one of the numbers a driver gives (integers of any width, doubles).
    static bool isNumber(const QVariant &value);
    static QString displayText(const QVariant &value);
    // The same in the given locale's numbers.
    static QString displayText(const QVariant &value, const QLocale &locale);

private:
    void reset();

    QPointer<ResultQuery> m_query;
};
