#include "report/traffic/TrafficOutput.h"

#include "report/CsvWriter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <cmath>

namespace {

double rounded(double v)
{
    return std::round(v * 1e6) / 1e6;
}

QJsonValue roundedOrNull(const std::optional<double> &v)
{
    return v ? QJsonValue(rounded(*v)) : QJsonValue(QJsonValue::Null);
}

QJsonObject figures(const TrafficResult &r)
{
    QJsonObject o;
    o.insert(QStringLiteral("days"), r.days);
    QJsonArray hours;
    for (const double a : r.hours)
        hours.append(rounded(a));
    o.insert(QStringLiteral("hours"), hours);
    o.insert(QStringLiteral("busy_hour"), r.busyHour);
    o.insert(QStringLiteral("busy_hour_erlangs"), rounded(r.busyHourErlangs));
    o.insert(QStringLiteral("adph_erlangs"), rounded(r.adph));
    o.insert(QStringLiteral("high_load_erlangs"), roundedOrNull(r.highLoad));
    o.insert(QStringLiteral("normal_load_erlangs"), roundedOrNull(r.normalLoad));
    o.insert(QStringLiteral("peak_simultaneous"), r.peakSimultaneous);
    o.insert(QStringLiteral("records_not_calls"), r.recordsNotCalls);
    o.insert(QStringLiteral("peak_at"),
             r.peakAt ? QJsonValue(r.peakAt->toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")))
                      : QJsonValue(QJsonValue::Null));
    o.insert(QStringLiteral("loss_target"), r.lossTarget);
    o.insert(QStringLiteral("lines_needed_busy_hour"), r.linesNeededBusyHour);
    o.insert(QStringLiteral("lines_needed_adph"), r.linesNeededAdph);
    QJsonArray trunks;
    for (const TrunkTraffic &t : r.trunks) {
        QJsonObject j;
        j.insert(QStringLiteral("trunk"), t.trunk ? QJsonValue(*t.trunk) : QJsonValue(QJsonValue::Null));
        j.insert(QStringLiteral("busy_hour_erlangs"), rounded(t.busyHourErlangs));
        j.insert(QStringLiteral("adph_erlangs"), rounded(t.adph));
        j.insert(QStringLiteral("peak_simultaneous"), t.peakSimultaneous);
        j.insert(QStringLiteral("channels"), t.channels ? QJsonValue(*t.channels) : QJsonValue(QJsonValue::Null));
        j.insert(QStringLiteral("utilisation_percent"), roundedOrNull(t.utilisationPercent));
        j.insert(QStringLiteral("lines_needed_adph"), t.linesNeededAdph);
        trunks.append(j);
    }
    o.insert(QStringLiteral("trunks"), trunks);
    return o;
}

QString numberField(const std::optional<double> &v)
{
    return v ? CsvWriter::value(rounded(*v)) : QString();
}

QByteArray lines(const QList<QStringList> &rows)
{
    QString text;
    for (const QStringList &row : rows) {
        QStringList fields;
        for (const QString &f : row)
            fields << CsvWriter::field(f);
        text += fields.join(QLatin1Char(',')) + QLatin1String("\r\n");
    }
    return text.toUtf8();
}

} // namespace

namespace TrafficOutput {

QByteArray json(const TrafficResult &result, const TrafficResult *earlier)
{
    QJsonObject o = figures(result);
    if (earlier)
        o.insert(QStringLiteral("compare"), figures(*earlier));
    return QJsonDocument(o).toJson(QJsonDocument::Indented);
}

QByteArray hoursCsv(const TrafficResult &r)
{
    QList<QStringList> rows{{QStringLiteral("Час"), QStringLiteral("Нагрузка (Эрл)")}};
    for (int h = 0; h < 24; ++h)
        rows << QStringList{QString::number(h), numberField(r.hours[size_t(h)])};
    return lines(rows);
}

QByteArray trunksCsv(const TrafficResult &r)
{
    QList<QStringList> rows{{
        QStringLiteral("Транк"),
        QStringLiteral("ЧНН"),
        QStringLiteral("Нагрузка в ЧНН (Эрл)"),
        QStringLiteral("Средний суточный пик (Эрл)"),
        QStringLiteral("Высокая нагрузка (Эрл)"),
        QStringLiteral("Нормальная нагрузка (Эрл)"),
        QStringLiteral("Пик одновременных занятий"),
        QStringLiteral("Каналов"),
        QStringLiteral("Использование (%)"),
        QStringLiteral("Потери при установленных каналах"),
        QStringLiteral("Нужно линий (ЧНН)"),
        QStringLiteral("Нужно линий (средний пик)"),
    }};
    for (const TrunkTraffic &t : r.trunks) {
        rows << QStringList{
            t.trunk ? QString::number(*t.trunk) : QString(),
            QString::number(t.busyHour),
            numberField(t.busyHourErlangs),
            numberField(t.adph),
            numberField(t.highLoad),
            numberField(t.normalLoad),
            QString::number(t.peakSimultaneous),
            t.channels ? QString::number(*t.channels) : QString(),
            numberField(t.utilisationPercent),
            t.lossAtChannels ? CsvWriter::value(*t.lossAtChannels) : QString(),
            QString::number(t.linesNeededBusyHour),
            QString::number(t.linesNeededAdph),
        };
    }
    return lines(rows);
}

} // namespace TrafficOutput
