// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/Totals.h"

#include "data/ResultQuery.h"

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

// What a total shows when its value is beyond what it can hold, as to_char fills its
// format with '#': a wrapped number would read as a plausible figure.
const QString overflowCount = QStringLiteral("###");
const QString overflowTime = QStringLiteral("###:##:##");

// A double that rounds to a 64-bit integer; false when it is none (too large, NaN).
bool roundsToInt64(double d, qint64 *out)
{
    if (!std::isfinite(d) || std::fabs(d) >= 9.2e18)
        return false;
    *out = std::llround(d);
    return true;
}

// Call counts: whole counts are summed exactly, any fraction is rounded at the end.
struct CountSum
{
    qint64 whole = 0;
    double fraction = 0;
    bool overflow = false;
    void add(const QVariant &v)
    {
        if (v.isNull() || overflow)
            return;
        if (isInteger(v))
            overflow = __builtin_add_overflow(whole, v.toLongLong(), &whole);
        else
            fraction += v.toDouble();
    }
    QString text() const
    {
        qint64 rounded = 0, sum = 0;
        if (overflow || !roundsToInt64(fraction, &rounded) || __builtin_add_overflow(whole, rounded, &sum))
            return overflowCount;
        return QString::number(sum);
    }
};

// Minutes with two decimals, summed as whole hundredths so that no binary rounding loses
// a second when they are turned into seconds (1.15 minutes are 69 seconds, not 68.99...).
struct MinuteSum
{
    qint64 hundredths = 0;
    bool overflow = false;
    void add(const QVariant &v)
    {
        if (v.isNull() || overflow)
            return;
        qint64 h = 0;
        overflow = !roundsToInt64(v.toDouble() * 100.0, &h) || __builtin_add_overflow(hundredths, h, &hundredths);
    }
    QString text() const
    {
        // Seconds = hundredths * 60 / 100, rounded down.
        qint64 num = 0;
        if (overflow || __builtin_mul_overflow(hundredths, qint64(3), &num))
            return overflowTime;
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
        return Totals::Labels{in + i.text(), out + o.text()};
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
