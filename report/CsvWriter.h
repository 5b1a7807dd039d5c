// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

class ResultQuery;

// The rows of a result as CSV (RFC 4180): a header of the column names, then one line
// per row, fields separated by commas, lines ended by CR LF, UTF-8.
namespace CsvWriter {

QByteArray write(const ResultQuery &result);
// One field, quoted when it holds the separator, a quote or a line break.
QString field(const QString &text, QChar separator = QLatin1Char(','));
// A result value as the file holds it: dates DD.MM.YYYY, whole numbers without a
// fraction, a null as an empty field.
QString value(const QVariant &value);

} // namespace CsvWriter
