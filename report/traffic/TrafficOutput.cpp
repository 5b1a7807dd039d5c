// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/traffic/TrafficOutput.h"

#include "report/traffic/TrafficSummary.h"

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
    o.insert(QStringLiteral("busy_hour"), r.busyHour ? QJsonValue(*r.busyHour) : QJsonValue(QJsonValue::Null));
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

QVariant numberValue(const std::optional<double> &v)
{
    return v ? QVariant(rounded(*v)) : QVariant();
}

template<typename T>
QVariant optionalValue(const std::optional<T> &v)
{
    return v ? QVariant::fromValue(*v) : QVariant();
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
    return TableExport::csv(hoursTable(r), TableExport::Dialect::Rfc);
}

QByteArray trunksCsv(const TrafficResult &r)
{
    return TableExport::csv(trunksTable(r), TableExport::Dialect::Rfc);
}

QByteArray csv(const TrafficResult &r, TableExport::Dialect dialect)
{
    return TableExport::csv({hoursTable(r), trunksTable(r)}, dialect);
}

TableExport::Table hoursTable(const TrafficResult &r)
{
    using K = TableExport::Kind;
    TableExport::Table t{QStringLiteral("По часам"),
                         {QStringLiteral("Час"), QStringLiteral("Нагрузка (Эрл)")},
                         {K::Number, K::Number},
                         {}};
    for (int h = 0; h < 24; ++h)
        t.rows << QVariantList{h, numberValue(r.hours[size_t(h)])};
    return t;
}

TableExport::Table trunksTable(const TrafficResult &r)
{
    TableExport::Table t;
    t.title = QStringLiteral("По транкам");
    t.columns = QStringList{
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
    };
    for (int c = 0; c < t.columns.size(); ++c)
        t.kinds << TableExport::Kind::Number;
    for (const TrunkTraffic &tr : r.trunks) {
        t.rows << QVariantList{
            optionalValue(tr.trunk),
            optionalValue(tr.busyHour),
            numberValue(tr.busyHourErlangs),
            numberValue(tr.adph),
            numberValue(tr.highLoad),
            numberValue(tr.normalLoad),
            tr.peakSimultaneous,
            optionalValue(tr.channels),
            numberValue(tr.utilisationPercent),
            optionalValue(tr.lossAtChannels),
            tr.linesNeededBusyHour,
            tr.linesNeededAdph,
        };
    }
    return t;
}

TableExport::Table summaryTable(const TrafficResult &r, const TrafficResult *earlier, const QString &earlierTitle)
{
    TableExport::Table t;
    t.title = QStringLiteral("Сводка");
    t.columns = QStringList{QStringLiteral("Показатель"), QStringLiteral("За период")};
    if (earlier)
        t.columns << earlierTitle << QStringLiteral("Изменение");
    for (int c = 0; c < t.columns.size(); ++c)
        t.kinds << TableExport::Kind::Text;
    for (const TrafficSummary::Line &line : TrafficSummary::lines(r, earlier)) {
        QVariantList row{line.label, line.now};
        if (earlier)
            row << line.earlier << line.change;
        t.rows << row;
    }
    return t;
}

QList<QPair<QString, QString>> parameters(const ReportChoices &choices, const QString &company, double lossTarget,
                                          const QString &comparison)
{
    QList<QPair<QString, QString>> lines = TableExport::parameters(choices, company, false);
    lines << qMakePair(QStringLiteral("Допустимые потери, %"), TrafficSummary::percent(lossTarget));
    if (!comparison.isEmpty())
        lines << qMakePair(QStringLiteral("Сравнение"), comparison);
    return lines;
}

TableExport::Book book(const TrafficResult &r, const TrafficResult *earlier, const QString &earlierTitle,
                       const QList<QPair<QString, QString>> &parameters)
{
    return TableExport::Book{{summaryTable(r, earlier, earlierTitle), hoursTable(r), trunksTable(r)}, parameters};
}

} // namespace TrafficOutput
