// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/traffic/TrafficOutput.h"

#include "report/DayNumber.h"
#include "report/traffic/TrafficSummary.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <cmath>

namespace {

// Turns a finished TrafficResult into an indented JSON object, CSV texts and the tables of a
// workbook. For JSON, figures() writes the numbers of a period, and json() calls it again for the
// earlier period, so both objects have the same keys. CSV and the workbook share hoursTable() and
// trunksTable(), so their cells agree. Trunk columns, trunk values and summary lines come from
// TrafficSummary; this code adds rounding, cell kinds and one more trunk column. No state is kept:
// each function builds its output from its arguments.
double rounded(double v)
{
    // Scaling by 1e6 before rounding keeps six decimals: 0.1234567 becomes 123456.7, then 123457,
    // then 0.123457.
    return std::round(v * 1e6) / 1e6;
}

// Null keeps a figure that could not be computed apart from a measured 0, and the key stays in the
// object either way.
QJsonValue roundedOrNull(const std::optional<double> &v)
{
    return v ? QJsonValue(rounded(*v)) : QJsonValue(QJsonValue::Null);
}

QJsonValue moment(const std::optional<QDateTime> &at)
{
    return at ? QJsonValue(at->toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"))) : QJsonValue(QJsonValue::Null);
}

QJsonValue optionalInt(const std::optional<int> &v)
{
    return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null);
}

// Writes the overall figures first, then one object per trunk in the order of r.trunks. The
// choices are not part of it; json() adds them for the main period.
QJsonObject figures(const TrafficResult &r)
{
    QJsonObject o;
    o.insert(QStringLiteral("days"), r.days);
    // The position in the array is the hour: element 0 is 00:00–01:00, element 23 the last hour of
    // the day.
    QJsonArray hours;
    for (const double a : r.hours)
        hours.append(rounded(a));
    o.insert(QStringLiteral("hours"), hours);
    o.insert(QStringLiteral("busy_hour"), optionalInt(r.busyHour));
    o.insert(QStringLiteral("busy_hour_erlangs"), rounded(r.busyHourErlangs));
    o.insert(QStringLiteral("adph_erlangs"), rounded(r.adph));
    o.insert(QStringLiteral("adpqh_erlangs"), rounded(r.adpqh));
    o.insert(QStringLiteral("high_load_erlangs"), roundedOrNull(r.highLoad));
    o.insert(QStringLiteral("normal_load_erlangs"), roundedOrNull(r.normalLoad));
    o.insert(QStringLiteral("peak_simultaneous"), r.peakSimultaneous);
    o.insert(QStringLiteral("records_not_calls"), r.recordsNotCalls);
    o.insert(QStringLiteral("peak_at"), moment(r.peakAt));
    o.insert(QStringLiteral("loss_target"), r.lossTarget);
    // Line counts go out unchanged, so -1 (the target cannot be met) appears as the number -1,
    // whereas the trunk table leaves that cell empty.
    o.insert(QStringLiteral("lines_needed_busy_hour"), r.linesNeededBusyHour);
    o.insert(QStringLiteral("lines_needed_adph"), r.linesNeededAdph);
    o.insert(QStringLiteral("lines_needed_e520"), r.linesNeededE520);
    o.insert(QStringLiteral("period"), TrafficOutput::period(r.firstDay, r.lastDay, r.end));
    QJsonArray trunks;
    for (const TrunkTraffic &t : r.trunks) {
        QJsonObject j;
        j.insert(QStringLiteral("trunk"), t.trunk ? QJsonValue(*t.trunk) : QJsonValue(QJsonValue::Null));
        j.insert(QStringLiteral("busy_hour"), optionalInt(t.busyHour));
        j.insert(QStringLiteral("busy_hour_erlangs"), rounded(t.busyHourErlangs));
        j.insert(QStringLiteral("adph_erlangs"), rounded(t.adph));
        j.insert(QStringLiteral("adpqh_erlangs"), rounded(t.adpqh));
        j.insert(QStringLiteral("high_load_erlangs"), roundedOrNull(t.highLoad));
        j.insert(QStringLiteral("normal_load_erlangs"), roundedOrNull(t.normalLoad));
        j.insert(QStringLiteral("peak_simultaneous"), t.peakSimultaneous);
        j.insert(QStringLiteral("peak_at"), moment(t.peakAt));
        j.insert(QStringLiteral("channels"), optionalInt(t.channels));
        j.insert(QStringLiteral("utilisation_percent"), roundedOrNull(t.utilisationPercent));
        // The loss is held as a share and written in percent: 0.0123 becomes 1.23. It is scaled
        // inside the test, so a trunk without channels gets null.
        j.insert(QStringLiteral("loss_at_channels_percent"),
                 roundedOrNull(t.lossAtChannels ? std::optional<double>(*t.lossAtChannels * 100) : std::nullopt));
        j.insert(QStringLiteral("over_channels"), t.overChannels);
        j.insert(QStringLiteral("offered_erlangs_estimate"), roundedOrNull(t.offeredEstimate));
        j.insert(QStringLiteral("lines_needed_busy_hour"), t.linesNeededBusyHour);
        j.insert(QStringLiteral("lines_needed_adph"), t.linesNeededAdph);
        j.insert(QStringLiteral("lines_needed_e520"), t.linesNeededE520);
        trunks.append(j);
    }
    o.insert(QStringLiteral("trunks"), trunks);
    return o;
}

// A plain double converts to the optional parameter by itself, which is how hoursTable() passes
// its hours. A missing value becomes an invalid QVariant, not 0.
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

QJsonObject period(qint64 firstDay, qint64 lastDay, const QDateTime &end)
{
    const QString day = QStringLiteral("dd.MM.yyyy");
    QJsonObject o;
    o.insert(QStringLiteral("from"), DayNumber::toDate(firstDay).toString(day));
    o.insert(QStringLiteral("to"), DayNumber::toDate(lastDay).toString(day));
    // An end moment that is not valid is passed on as a missing one, so the key holds null and not
    // an empty string.
    o.insert(QStringLiteral("end"), moment(end.isValid() ? std::optional<QDateTime>(end) : std::nullopt));
    return o;
}

QJsonObject choices(const ReportChoices &c, const QString &company)
{
    // An empty text means that the filter is not set and is written as null.
    const auto text = [](const QString &t) { return t.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(t); };
    // The order must match the indices of c.excluded, 0 being Monday: with entries 5 and 6 set the
    // array becomes ["sat", "sun"]. Seven names allow for seven entries at most.
    static const char *const days[] = {"mon", "tue", "wed", "thu", "fri", "sat", "sun"};
    QJsonArray excluded;
    for (std::size_t i = 0; i < c.excluded.size(); ++i) {
        if (c.excluded[i])
            excluded.append(QLatin1String(days[i]));
    }
    QJsonObject o;
    o.insert(QStringLiteral("company"), text(company));
    o.insert(QStringLiteral("trunk"), text(c.trunk));
    o.insert(QStringLiteral("route"), text(c.route));
    o.insert(QStringLiteral("calling"), text(c.calling));
    o.insert(QStringLiteral("called"), text(c.called));
    o.insert(QStringLiteral("excluded"), excluded);
    return o;
}

QByteArray json(const TrafficResult &result, const TrafficResult *earlier, const ReportChoices &c,
                const QString &company)
{
    QJsonObject o = figures(result);
    o.insert(QStringLiteral("choices"), choices(c, company));
    // The key is absent, not null, when there is no earlier period.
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
    // There is one row per hour whatever the traffic, so an hour with a load of 0 still has its
    // line.
    for (int h = 0; h < 24; ++h)
        t.rows << QVariantList{h, numberValue(r.hours[size_t(h)])};
    return t;
}

// Takes the columns and values of TrafficSummary and appends a flag column at the right, so a
// column added there shows up here without a change.
TableExport::Table trunksTable(const TrafficResult &r)
{
    TableExport::Table t;
    t.title = QStringLiteral("По транкам");
    t.columns = TrafficSummary::trunkColumns() << QStringLiteral("Записи и настройки расходятся");
    // Runs after the last column has been added, so that there is exactly one kind per column.
    for (int c = 0; c < t.columns.size(); ++c)
        t.kinds << TableExport::Kind::Number;
    const QVector<QVariantList> values = TrafficSummary::trunkValues(r);
    // trunkValues() gives one row per trunk in the order of r.trunks; the flag below relies on
    // that to find its trunk by the same index.
    for (int i = 0; i < values.size(); ++i) {
        QVariantList row;
        for (const QVariant &v : values.at(i))
            row << (v.typeId() == QMetaType::Double ? QVariant(rounded(v.toDouble())) : v);
        // The flag is written as 1 or 0 because its column is of the Number kind, and it comes
        // last to match the title appended above.
        row << (r.trunks.at(i).overChannels ? 1 : 0);
        t.rows << row;
    }
    return t;
}

// The table has two columns, or four with an earlier period. The header and the rows test the same
// pointer, so their widths stay equal.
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
    // The share is shown as a percentage to match the label: 0.01 gives "1".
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
