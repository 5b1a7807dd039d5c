// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/CsvWriter.h"

#include "report/TableExport.h"

#include <QDateTime>
#include <QStringList>

#include <cmath>

namespace CsvWriter {

QString field(const QString &text, QChar separator)
{
    if (text.contains(separator) || text.contains(QLatin1Char('"')) || text.contains(QLatin1Char('\n'))
        || text.contains(QLatin1Char('\r'))) {
        // Inner quotes are doubled before the outer pair goes on, so a"b becomes "a""b".
        QString q = text;
        q.replace(QLatin1Char('"'), QLatin1String("\"\""));
        return QLatin1Char('"') + q + QLatin1Char('"');
    }
    return text;
}

QString value(const QVariant &v)
{
    // Comes before the switch because a null can still carry a number type and would print as 0.
    if (v.isNull())
        return QString();
    switch (v.typeId()) {
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    case QMetaType::Double: {
        const double d = v.toDouble();
        // Whole values below 1e15 print as integers, 12.0 as 12; the tests also keep infinities
        // and NaN away from the cast. Others get 15 significant digits, which hides binary noise:
        // 0.1 + 0.2 prints as 0.3.
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15)
            return QString::number(qint64(d));
        return QString::number(d, 'g', 15);
    }
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Int:
        return QString::number(v.toLongLong());
    default:
        return v.toString();
    }
}

QByteArray write(const ResultQuery &result)
{
    return TableExport::csv(TableExport::fromResult(result), TableExport::Dialect::Rfc);
}

} // namespace CsvWriter
