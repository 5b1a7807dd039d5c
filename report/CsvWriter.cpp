#include "report/CsvWriter.h"

#include "data/ResultQuery.h"

#include <QDateTime>
#include <QStringList>

#include <cmath>

namespace CsvWriter {

QString field(const QString &text)
{
    if (text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('"')) || text.contains(QLatin1Char('\n'))
        || text.contains(QLatin1Char('\r'))) {
        QString q = text;
        q.replace(QLatin1Char('"'), QLatin1String("\"\""));
        return QLatin1Char('"') + q + QLatin1Char('"');
    }
    return text;
}

QString value(const QVariant &v)
{
    if (v.isNull())
        return QString();
    switch (v.typeId()) {
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    case QMetaType::Double: {
        const double d = v.toDouble();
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
    QString text;
    QStringList header;
    for (const QString &name : result.columnNames())
        header << field(name);
    text += header.join(QLatin1Char(',')) + QLatin1String("\r\n");
    for (int r = 0; r < result.rowCount(); ++r) {
        QStringList fields;
        for (int col = 0; col < result.columnCount(); ++col)
            fields << field(value(result.value(r, col)));
        text += fields.join(QLatin1Char(',')) + QLatin1String("\r\n");
    }
    return text.toUtf8();
}

} // namespace CsvWriter
