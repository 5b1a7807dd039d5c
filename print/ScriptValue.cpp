// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/ScriptValue.h"

#include <QDate>

#include <cmath>
#include <limits>

namespace ScriptValue {

// Works out operators and text forms for script values held in variants. An invalid or null
// variant belongs to no kind, so add, divide and greater let it through as a null result when the
// other operand fits, and report a pair that doesn't fit through mismatch. Integer kinds are kept
// apart from floating ones so that sums and comparisons stay exact where they can. str and fixed
// write digits with a point first and then swap in the locale's decimal sign.
QLocale locale()
{
    return QLocale(QLocale::Russian, QLocale::Russia);
}

bool isNull(const QVariant &v)
{
    return !v.isValid() || v.isNull();
}

bool isNumber(const QVariant &v)
{
    if (isNull(v))
        return false;
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

bool isText(const QVariant &v)
{
    return !isNull(v) && v.typeId() == QMetaType::QString;
}

bool isDate(const QVariant &v)
{
    return !isNull(v) && v.typeId() == QMetaType::QDate;
}

// Meaningful only after isNumber: it merely rules out the two floating types, so a text would pass
// as well.
static bool isInteger(const QVariant &v)
{
    return v.typeId() != QMetaType::Double && v.typeId() != QMetaType::Float;
}

QString typeName(const QVariant &v)
{
    if (isNull(v))
        return QStringLiteral("пусто");
    if (isNumber(v))
        return QStringLiteral("число");
    if (isText(v))
        return QStringLiteral("текст");
    if (isDate(v))
        return QStringLiteral("дата");
    if (v.typeId() == QMetaType::Bool)
        return QStringLiteral("логическое значение");
    return QStringLiteral("значение типа %1").arg(QString::fromLatin1(v.typeName()));
}

static QString mismatch(const char *op, const QVariant &a, const QVariant &b)
{
    return QStringLiteral("операция «%1» не применима к операндам: %2 и %3")
        .arg(QLatin1String(op), typeName(a), typeName(b));
}

// The day count is floored, not cut toward zero: 1.5 adds one day, while -0.5 goes back one day.
static QDate plusDays(const QDate &d, const QVariant &n)
{
    return d.addDays(qint64(std::floor(n.toDouble())));
}

bool add(const QVariant &a, const QVariant &b, QVariant *result, QString *error)
{
    // A null does not excuse an unfit partner: null + 5 gives null, but null + true falls through
    // to the mismatch at the end.
    const bool aOk = isNull(a) || isNumber(a) || isText(a) || isDate(a);
    const bool bOk = isNull(b) || isNumber(b) || isText(b) || isDate(b);
    if (aOk && bOk && (isNull(a) || isNull(b))) {
        *result = QVariant();
        return true;
    }
    if (isNumber(a) && isNumber(b)) {
        if (isInteger(a) && isInteger(b)) {
            qlonglong sum = 0;
            // A sum beyond 64 bits is not wrapped but redone in double below: 9223372036854775807
            // + 1 gives roughly 9.22e18.
            if (!__builtin_add_overflow(a.toLongLong(), b.toLongLong(), &sum)) {
                *result = sum;
                return true;
            }
        }
        *result = a.toDouble() + b.toDouble();
        return true;
    }
    if (isText(a) && isText(b)) {
        *result = a.toString() + b.toString();
        return true;
    }
    if (isDate(a) && isNumber(b)) {
        *result = plusDays(a.toDate(), b);
        return true;
    }
    if (isNumber(a) && isDate(b)) {
        *result = plusDays(b.toDate(), a);
        return true;
    }
    *error = mismatch("+", a, b);
    return false;
}

bool divide(const QVariant &a, const QVariant &b, QVariant *result, QString *error)
{
    // Kinds are checked before nulls, so null / 2 is null while null / "a" is an error.
    const bool aOk = isNull(a) || isNumber(a);
    const bool bOk = isNull(b) || isNumber(b);
    if (!aOk || !bOk) {
        *error = mismatch("/", a, b);
        return false;
    }
    if (isNull(a) || isNull(b)) {
        *result = QVariant();
        return true;
    }
    // Integers go through double too, so 7 / 2 is 3.5.
    const double d = b.toDouble();
    // Division by zero gives 0 rather than an error: the templates divide sums that may be empty.
    *result = d == 0.0 ? 0.0 : a.toDouble() / d;
    return true;
}

bool greater(const QVariant &a, const QVariant &b, QVariant *result, QString *error)
{
    // A null fits both groups, so null > null passes. A number against a date fits neither, and
    // nor do two texts.
    const bool numbers = (isNull(a) || isNumber(a)) && (isNull(b) || isNumber(b));
    const bool dates = (isNull(a) || isDate(a)) && (isNull(b) || isDate(b));
    if (!numbers && !dates) {
        *error = mismatch(">", a, b);
        return false;
    }
    if (isNull(a) || isNull(b)) {
        *result = QVariant();
        return true;
    }
    // Both operands are non-null and of one group here, so testing a alone settles the date case.
    // Integers are compared as such because double cannot tell 9007199254740993 from
    // 9007199254740992.
    if (isDate(a))
        *result = a.toDate() > b.toDate();
    else if (isInteger(a) && isInteger(b))
        *result = a.toLongLong() > b.toLongLong();
    else
        *result = a.toDouble() > b.toDouble();
    return true;
}

QString str(const QVariant &v)
{
    if (isNull(v))
        return QString();
    if (isNumber(v)) {
        if (isInteger(v))
            return QString::number(v.toLongLong());
        const double d = v.toDouble();
        // Also catches negative zero, which would otherwise print with its sign.
        if (d == 0.0)
            return QStringLiteral("0");
        // Fifteen digits hide binary rounding noise: 0.1 + 0.2 prints as 0,3 and not
        // 0,30000000000000004.
        QString s = QString::number(d, 'g', 15);
        s.replace(QLatin1Char('.'), locale().decimalPoint());
        return s;
    }
    if (isDate(v))
        return v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    return v.toString();
}

QString fixed(double value, int decimals)
{
    decimals = qBound(0, decimals, 15);
    const double scale = std::pow(10.0, decimals);
    // Rounding is done on the scaled value because std::round takes halves away from zero: 0.125
    // with 2 decimals becomes 12.5, then 13, then 0,13.
    double r = std::round(value * scale) / scale;
    // Scaling a huge value can overflow, as 1e300 with 15 decimals does; the unrounded value is
    // then printed.
    if (!std::isfinite(r))
        r = value;
    if (r == 0.0)
        r = 0.0; // no "-0"
    QString s = QString::number(r, 'f', decimals);
    s.replace(QLatin1Char('.'), locale().decimalPoint());
    return s;
}

} // namespace ScriptValue
