// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLocale>
#include <QString>
#include <QVariant>

// The values scripts and template expressions work with: a null QVariant, a number
// (qlonglong or double), a text (QString), a date (QDate) or a truth value (bool).
namespace ScriptValue {

// The program's locale, whatever the environment: decimal comma.
QLocale locale();

bool isNumber(const QVariant &v);
bool isText(const QVariant &v);
bool isDate(const QVariant &v);
bool isNull(const QVariant &v);
// "число", "текст", ... for error messages.
QString typeName(const QVariant &v);

// Each returns false with a message when the operand kinds do not fit the operator.
// A null operand gives a null result.
bool add(const QVariant &a, const QVariant &b, QVariant *result, QString *error);
bool divide(const QVariant &a, const QVariant &b, QVariant *result, QString *error);
bool greater(const QVariant &a, const QVariant &b, QVariant *result, QString *error);

// Str(x): shortest general form, up to 15 significant digits, decimal comma;
// null gives the empty text, a text stays as it is, a date prints as DD.MM.YYYY.
QString str(const QVariant &v);

// Fixed point with the given decimals, rounding half away from zero.
QString fixed(double value, int decimals);

} // namespace ScriptValue
