// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/traffic/ForecastOutput.h"

#include "report/DayNumber.h"
#include "report/traffic/TrafficSummary.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include <cmath>

namespace {

// Erlangs rounded to six decimals, as the traffic figures are written.
double rounded(double v)
{
    // std::round takes halves away from zero: 0.1234567 is written as 0.123457.
    return std::round(v * 1e6) / 1e6;
}

// A filter left empty becomes JSON null, so a reader needs no test for "".
QJsonValue textOrNull(const QString &text)
{
    return text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}

// The total and the trunks share this shape, and the months keep the order they come in.
QJsonArray monthsJson(const QVector<TrafficForecast::Month> &months)
{
    QJsonArray a;
    for (const TrafficForecast::Month &m : months)
        a.append(QJsonObject{{QStringLiteral("month"), TrafficForecast::monthText(m.first)},
                             {QStringLiteral("busy_hour_erlangs"), rounded(m.busyHourErlangs)}});
    return a;
}

// The optional itself is tested, not its value, so a trunk numbered 0 still shows "0".
QString trunkTitle(const std::optional<qint64> &trunk)
{
    return trunk ? QString::number(*trunk) : QStringLiteral("без номера");
}

// Unlike trunkTitle, this keeps the number a number for the table's Number column, and a missing
// one an invalid QVariant.
QVariant trunkValue(const std::optional<qint64> &trunk)
{
    return trunk ? QVariant(*trunk) : QVariant();
}

// Russian decimal comma without thousands separators: 1234.5 with four decimals reads "1234,5000".
QLocale russian()
{
    QLocale l(QLocale::Russian, QLocale::Russia);
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l;
}

} // namespace

namespace ForecastOutput {

// QJsonObject keeps its keys sorted, so the order of the inserts below does not show in the text.
// Measured and fitted erlangs pass through rounded() on the way out; the result itself stays
// unrounded.
QByteArray json(const TrafficForecast::Result &r, const ReportChoices &c, const QString &company)
{
    QJsonObject o;
    // The months counted run to 24:00 of their last day, the next day's first moment.
    o.insert(QStringLiteral("period"),
             QJsonObject{{QStringLiteral("from"), DayNumber::text(c.firstDay)},
                         {QStringLiteral("to"), DayNumber::text(c.lastDay)},
                         {QStringLiteral("end"), DayNumber::text(c.lastDay + 1) + QStringLiteral(" 00:00:00")}});
    // Indexed like c.excluded, Monday first; the loop's bound comes from c.excluded, so the two
    // must stay the same length.
    static const char *const days[] = {"mon", "tue", "wed", "thu", "fri", "sat", "sun"};
    QJsonArray excluded;
    // With only the last two flags set the array is ["sat","sun"]; with none set it is empty, not
    // null.
    for (std::size_t i = 0; i < c.excluded.size(); ++i) {
        if (c.excluded[i])
            excluded.append(QLatin1String(days[i]));
    }
    // The trunk here is the filter's text, while the forecast's trunks below carry numbers. The
    // company is written even when empty, without textOrNull.
    o.insert(QStringLiteral("choices"), QJsonObject{{QStringLiteral("company"), company},
                                                   {QStringLiteral("trunk"), textOrNull(c.trunk)},
                                                   {QStringLiteral("route"), textOrNull(c.route)},
                                                   {QStringLiteral("calling"), textOrNull(c.calling)},
                                                   {QStringLiteral("called"), textOrNull(c.called)},
                                                   {QStringLiteral("excluded"), excluded}});
    // Left unrounded: a target of 1e-7 would come out as 0 at six decimals.
    o.insert(QStringLiteral("loss_target"), r.lossTarget);
    QJsonObject f;
    f.insert(QStringLiteral("months"), monthsJson(r.months));
    f.insert(QStringLiteral("slope_erlangs_per_month"), rounded(r.fit.slope));
    // The line's value at index 0, the first measured month. Months of 10, 12 and 14 erlangs give
    // slope 2 and intercept 10; a single month gives slope 0 and itself as the intercept.
    f.insert(QStringLiteral("intercept_erlangs"), rounded(r.fit.intercept));
    QJsonArray trunks;
    for (const TrafficForecast::Trunk &t : r.trunks) {
        QJsonObject j;
        j.insert(QStringLiteral("trunk"), t.trunk ? QJsonValue(*t.trunk) : QJsonValue(QJsonValue::Null));
        // Null means that no channel count is known, which differs from a known 0.
        j.insert(QStringLiteral("channels"), t.channels ? QJsonValue(*t.channels) : QJsonValue(QJsonValue::Null));
        j.insert(QStringLiteral("months"), monthsJson(t.months));
        j.insert(QStringLiteral("slope_erlangs_per_month"), rounded(t.fit.slope));
        j.insert(QStringLiteral("intercept_erlangs"), rounded(t.fit.intercept));
        // Either "now", a month as yyyy-MM, or null. Null has two causes, told apart by
        // "channels": no count to compare with, or enough lines through the whole horizon.
        j.insert(QStringLiteral("exhaust_month"), textOrNull(t.exhaustMonth));
        trunks.append(j);
    }
    f.insert(QStringLiteral("trunks"), trunks);
    o.insert(QStringLiteral("forecast"), f);
    return QJsonDocument(o).toJson(QJsonDocument::Indented);
}

// The table widens with the trunks: two fixed columns, then one for each trunk in the order of
// r.trunks. The rows walk the same list, so headings and cells stay aligned.
TableExport::Table monthsTable(const TrafficForecast::Result &r)
{
    TableExport::Table t;
    t.title = QStringLiteral("По месяцам");
    t.columns << QStringLiteral("Месяц") << QStringLiteral("Нагрузка в ЧНН (Эрл)");
    // kinds runs parallel to columns, so a column added to one needs its entry in the other.
    t.kinds << TableExport::Kind::Text << TableExport::Kind::Number;
    for (const TrafficForecast::Trunk &tr : r.trunks) {
        t.columns << QStringLiteral("Транк %1 (Эрл)").arg(trunkTitle(tr.trunk));
        t.kinds << TableExport::Kind::Number;
    }
    // One index serves the total and the trunks, because compute() gives each trunk an entry for
    // every month of r.months, 0 where it carried nothing.
    for (int i = 0; i < r.months.size(); ++i) {
        QVariantList row{TrafficForecast::monthText(r.months.at(i).first), rounded(r.months.at(i).busyHourErlangs)};
        // value(i) yields a default Month where a trunk's list is shorter, so the row keeps its
        // full width.
        for (const TrafficForecast::Trunk &tr : r.trunks)
            row << rounded(tr.months.value(i).busyHourErlangs);
        t.rows << row;
    }
    return t;
}

// Here the exhaust month stays as computed, "now" included; trunkRows() turns it into words for
// the screen.
TableExport::Table trunksTable(const TrafficForecast::Result &r)
{
    using K = TableExport::Kind;
    TableExport::Table t{QStringLiteral("Прогноз по транкам"),
                         {QStringLiteral("Транк"), QStringLiteral("Каналов"), QStringLiteral("Рост (Эрл в месяц)"),
                          QStringLiteral("Линия тренда в первый месяц (Эрл)"), QStringLiteral("Линий не хватит с")},
                         {K::Number, K::Number, K::Number, K::Number, K::Text},
                         {}};
    for (const TrafficForecast::Trunk &tr : r.trunks) {
        // Unknown values are left as null cells rather than 0 or a dash, so that the Number
        // columns hold nothing but numbers.
        t.rows << QVariantList{trunkValue(tr.trunk), tr.channels ? QVariant(*tr.channels) : QVariant(),
                               rounded(tr.fit.slope), rounded(tr.fit.intercept),
                               tr.exhaustMonth.isEmpty() ? QVariant() : QVariant(tr.exhaustMonth)};
    }
    return t;
}

QByteArray csv(const TrafficForecast::Result &r, TableExport::Dialect dialect)
{
    return TableExport::csv({monthsTable(r), trunksTable(r)}, dialect);
}

// The lines shared with other reports come first, then those of the forecast. `months` is how many
// months were measured, horizon how many are projected beyond them.
QList<QPair<QString, QString>> parameters(const ReportChoices &c, const QString &company, double lossTarget,
                                          int months)
{
    QList<QPair<QString, QString>> lines = TableExport::parameters(c, company, false);
    lines << qMakePair(QStringLiteral("Допустимые потери, %"), TrafficSummary::percent(lossTarget));
    lines << qMakePair(QStringLiteral("Месяцев в прогнозе"), QString::number(months));
    lines << qMakePair(QStringLiteral("Прогноз на"), QStringLiteral("%1 мес.").arg(TrafficForecast::horizon));
    return lines;
}

TableExport::Book book(const TrafficForecast::Result &r, const QList<QPair<QString, QString>> &parameters)
{
    return TableExport::Book{{monthsTable(r), trunksTable(r)}, parameters};
}

// The order must match the cells that trunkRows() writes. The third column is the last month's
// measured load, where trunksTable() gives the trend's intercept.
QStringList trunkColumns()
{
    return {QStringLiteral("Транк"), QStringLiteral("Каналов"), QStringLiteral("ЧНН последнего месяца, Эрл"),
            QStringLiteral("Рост, Эрл в месяц"), QStringLiteral("Линий не хватит с")};
}

QVector<QStringList> trunkRows(const TrafficForecast::Result &r)
{
    QVector<QStringList> out;
    const QLocale l = russian();
    for (const TrafficForecast::Trunk &t : r.trunks) {
        // Missing channels must be tested first: compute() then leaves exhaustMonth empty, which
        // the third branch would report as enough lines for the horizon.
        QString exhaust;
        if (!t.channels)
            exhaust = QStringLiteral("—");
        else if (t.exhaustMonth == QLatin1String("now"))
            exhaust = QStringLiteral("уже сейчас");
        else if (t.exhaustMonth.isEmpty())
            exhaust = QStringLiteral("не в ближайшие %1 мес.").arg(TrafficForecast::horizon);
        else
            exhaust = t.exhaustMonth;
        // The isEmpty() test guards constLast(), which needs an element. Adding 0.0 to the growth
        // turns a negative zero into a plain one: -0.00002 rounds to -0.0 and would otherwise show
        // a minus sign before 0,0000.
        out << QStringList{trunkTitle(t.trunk), t.channels ? QString::number(*t.channels) : QStringLiteral("—"),
                           TrafficSummary::erlangs(t.months.isEmpty() ? 0.0 : t.months.constLast().busyHourErlangs),
                           // Four decimals, as the command's texts: a trunk may run out at a
                           // growth of a few thousandths of an erlang a month.
                           l.toString(std::round(t.fit.slope * 1e4) / 1e4 + 0.0, 'f', 4), exhaust};
    }
    return out;
}

} // namespace ForecastOutput
