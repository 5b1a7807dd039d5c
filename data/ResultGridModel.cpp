// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/ResultGridModel.h"

#include "data/ResultQuery.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>

#include <cmath>

namespace {

// Shows the rows held by a ResultQuery as a flat table and turns their values into the grid's
// text. Views ask data(), which takes a value from the query and hands it to displayText();
// numbers go on through a locale without group separators. The query's opened, closed and
// destroyed signals each lead to a full model reset, so no row is ever inserted or removed singly.
QLocale plainLocale(QLocale locale = QLocale())
{
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return locale;
}

// Up to 15 significant digits, never an exponent, no trailing zeros.
QString doubleText(double v, const QLocale &locale)
{
    if (!std::isfinite(v))
        return locale.toString(v);
    int decimals = 15;
    // Zero is kept out because its logarithm is minus infinity. For 1234.5 the logarithm is about
    // 3.09, so there are 4 integer digits and 11 decimals. For 0.00012 the count is -3, which
    // gives 18 decimals, so the leading zeros do not use up the 15 digits.
    if (v != 0.0) {
        const int intDigits = int(std::floor(std::log10(std::fabs(v)))) + 1;
        decimals = qBound(0, 15 - intDigits, 30);
    }
    QString s = locale.toString(v, 'f', decimals);
    const QString point = locale.decimalPoint();
    // Without a decimal point the zeros at the end belong to the number: 100 must not become 1.
    // With one, "1234.50000000000" shrinks to "1234.5", and "7.00000000000000" loses its point as
    // well.
    if (s.contains(point)) {
        while (s.endsWith(locale.zeroDigit()))
            s.chop(1);
        if (s.endsWith(point))
            s.chop(point.size());
    }
    // A negative too small for 30 decimals, such as -1e-40, has been trimmed down to a bare signed
    // zero.
    if (s == QLatin1String("-0"))
        s = QStringLiteral("0");
    return s;
}

} // namespace

bool ResultGridModel::isNumber(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

ResultGridModel::ResultGridModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void ResultGridModel::setQuery(ResultQuery *query)
{
    if (m_query == query)
        return;
    // The reset has to begin before the pointer changes, while views can still see the old table.
    beginResetModel();
    if (m_query)
        disconnect(m_query, nullptr, this, nullptr);
    m_query = query;
    if (m_query) {
        connect(m_query, &ResultQuery::opened, this, &ResultGridModel::reset);
        connect(m_query, &ResultQuery::closed, this, &ResultGridModel::reset);
        // QPointer is already cleared when destroyed is emitted, so both counts are 0 by the time
        // views ask again.
        connect(m_query, &QObject::destroyed, this, &ResultGridModel::reset);
    }
    endResetModel();
}

void ResultGridModel::reset()
{
    beginResetModel();
    endResetModel();
}

int ResultGridModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and cells of a flat table have no children.
    if (parent.isValid() || !m_query || !m_query->isOpen())
        return 0;
    return m_query->rowCount();
}

int ResultGridModel::columnCount(const QModelIndex &parent) const
{
    // ResultQuery::close() keeps its column names, so it is the open check that takes the columns
    // away.
    if (parent.isValid() || !m_query || !m_query->isOpen())
        return 0;
    return m_query->columnCount();
}

QVariant ResultGridModel::data(const QModelIndex &index, int role) const
{
    // This also covers a missing or closed query: both counts are 0 then, and m_query is not
    // dereferenced.
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return QVariant();
    const QVariant v = m_query->value(index.row(), index.column());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: // an editable combo box over this model takes its text from here
        return displayText(v);
    case Qt::TextAlignmentRole:
        if (ResultGridModel::isNumber(v))
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return QVariant();
    }
}

QVariant ResultGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        if (section < 0 || section >= columnCount())
            return QVariant();
        return m_query->columnNames().at(section);
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags ResultGridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

QString ResultGridModel::displayText(const QVariant &value)
{
    return displayText(value, QLocale());
}

QString ResultGridModel::displayText(const QVariant &value, const QLocale &locale)
{
    // Comes before the switch, since a null that has a number type would otherwise be shown as 0.
    if (value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    case QMetaType::Double:
    case QMetaType::Float:
        return doubleText(value.toDouble(), plainLocale(locale));
    // Kept apart from the signed types: a value above 9223372036854775807 does not fit
    // toLongLong().
    case QMetaType::ULongLong:
        return plainLocale(locale).toString(value.toULongLong());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return plainLocale(locale).toString(value.toLongLong());
    default:
        return value.toString();
    }
}
