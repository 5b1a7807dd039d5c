#include "report/Totals.h"

#include "report/ResultQuery.h"

#include <cmath>

namespace {

bool isInteger(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

// Call counts: whole counts are summed exactly, any fraction is rounded at the end.
struct CountSum
{
    qint64 whole = 0;
    double fraction = 0;
    void add(const QVariant &v)
    {
        if (v.isNull())
            return;
        if (isInteger(v))
            whole += v.toLongLong();
        else
            fraction += v.toDouble();
    }
    qint64 value() const { return whole + std::llround(fraction); }
};

// Minutes with two decimals, summed as whole hundredths so that no binary rounding loses
// a second when they are turned into seconds (1.15 minutes are 69 seconds, not 68.99...).
struct MinuteSum
{
    qint64 hundredths = 0;
    void add(const QVariant &v)
    {
        if (!v.isNull())
            hundredths += std::llround(v.toDouble() * 100.0);
    }
    QString text() const
    {
        // Seconds = hundredths * 60 / 100, rounded down.
        const qint64 num = hundredths * 3;
        qint64 t = num / 5;
        if (num % 5 != 0 && num < 0)
            --t;
        return QStringLiteral("%1:%2:%3").arg(t / 3600).arg(t % 3600 / 60).arg(t % 60);
    }
};

// One walk over the rows; get(r) gives row r's (incoming, outgoing).
template<class Get>
std::optional<Totals::Labels> totals(int rowCount, Get get, bool callCount)
{
    if (rowCount <= 0)
        return std::nullopt;
    const QString in = QStringLiteral("Всего входящих: ");
    const QString out = QStringLiteral("Всего исходящих: ");
    if (callCount) {
        CountSum i, o;
        for (int r = 0; r < rowCount; ++r) {
            const Totals::Pair p = get(r);
            i.add(p.first);
            o.add(p.second);
        }
        return Totals::Labels{in + QString::number(i.value()), out + QString::number(o.value())};
    }
    MinuteSum i, o;
    for (int r = 0; r < rowCount; ++r) {
        const Totals::Pair p = get(r);
        i.add(p.first);
        o.add(p.second);
    }
    return Totals::Labels{in + i.text(), out + o.text()};
}

} // namespace

std::optional<Totals::Labels> Totals::compute(const QList<Pair> &rows, bool callCount)
{
    return totals(int(rows.size()), [&](int r) { return rows.at(r); }, callCount);
}

std::optional<Totals::Labels> Totals::compute(const ResultQuery &result, bool callCount)
{
    const int second = callCount ? 2 : 3;
    return totals(
        result.rowCount(),
        [&](int r) { return Pair(result.value(r, 1), result.value(r, second)); }, callCount);
}

QString Totals::rowCountText(qint64 rows)
{
    return QStringLiteral("Всего отобрано записей: ") + QString::number(rows);
}
