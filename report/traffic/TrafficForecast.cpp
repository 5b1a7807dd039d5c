// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/traffic/TrafficForecast.h"

#include "report/DayNumber.h"
#include "report/ReportRun.h"
#include "report/traffic/ErlangB.h"
#include "report/traffic/TrafficAnalysis.h"

#include <algorithm>
#include <map>
#include <vector>

namespace TrafficForecast {

namespace {

// The first projected month (index N … N + horizon − 1) whose traffic on the line needs
// more lines than `channels`; "now" when the last measured month already does.
QString exhaustMonth(const QVector<Month> &months, const Fit &line, int channels, double lossTarget)
{
    if (months.isEmpty())
        return QString();
    const auto tooFew = [&](double erlangs) { return ErlangB::linesNeeded(erlangs, lossTarget) > channels; };
    if (tooFew(months.constLast().busyHourErlangs))
        return QStringLiteral("now");
    if (!(line.slope > 0))
        return QString();
    const int n = int(months.size());
    for (int i = n; i < n + horizon; ++i) {
        if (tooFew(line.at(i)))
            return monthText(months.constFirst().first.addMonths(i));
    }
    return QString();
}

QVector<double> values(const QVector<Month> &months)
{
    QVector<double> v;
    v.reserve(months.size());
    for (const Month &m : months)
        v << m.busyHourErlangs;
    return v;
}

} // namespace

ReportChoices months(const ReportChoices &choices, int n, const QDate &today)
{
    const QDate thisMonth(today.year(), today.month(), 1);
    const QDate first = thisMonth.addMonths(-n);
    ReportChoices c = choices;
    c.firstDay = DayNumber::fromDate(first);
    c.lastDay = DayNumber::fromDate(thisMonth.addDays(-1));
    c.endOfDay = true;
    ReportRun::complete(&c);
    // Every month is over before today: each counts to the end of its last day.
    c.endOfDay = true;
    return c;
}

Fit fit(const QVector<double> &v)
{
    Fit f;
    const qsizetype n = v.size();
    if (n == 0)
        return f;
    // Centred on the mean index, so that long runs keep their digits.
    const double xMean = double(n - 1) / 2;
    double yMean = 0;
    for (const double y : v)
        yMean += y;
    yMean /= double(n);
    double sxy = 0, sxx = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const double dx = double(i) - xMean;
        sxy += dx * (v.at(i) - yMean);
        sxx += dx * dx;
    }
    f.slope = sxx > 0 ? sxy / sxx : 0;
    f.intercept = yMean - f.slope * xMean;
    return f;
}

Result compute(const TrafficAnalysis &analysis, const ReportChoices &monthsChoices, double lossTarget,
               const QMap<qint64, int> &channels)
{
    Result r;
    r.lossTarget = lossTarget;
    // The trunks: every one that carried traffic in the months, every one with channels.
    std::map<std::optional<qint64>, QVector<Month>> trunkMonths;
    for (auto it = channels.cbegin(); it != channels.cend(); ++it)
        trunkMonths[it.key()];
    const QDate last = DayNumber::toDate(monthsChoices.lastDay);
    std::vector<TrafficAnalysis::BusyHours> perMonth;
    for (QDate first = DayNumber::toDate(monthsChoices.firstDay); first <= last; first = first.addMonths(1)) {
        const QDate monthLast = std::min(first.addMonths(1).addDays(-1), last);
        perMonth.push_back(analysis.busyHours(DayNumber::fromDate(first), DayNumber::fromDate(monthLast)));
        r.months << Month{first, perMonth.back().all};
        for (const auto &[trunk, erlangs] : perMonth.back().trunks)
            trunkMonths[trunk];
    }
    // A trunk that a month's figures leave out carried nothing in it.
    for (auto &[trunk, months] : trunkMonths) {
        for (std::size_t i = 0; i < perMonth.size(); ++i) {
            const auto found = perMonth[i].trunks.find(trunk);
            months << Month{r.months.at(qsizetype(i)).first, found == perMonth[i].trunks.end() ? 0.0 : found->second};
        }
    }
    r.fit = fit(values(r.months));
    for (const auto &[trunk, months] : trunkMonths) {
        Trunk t;
        t.trunk = trunk;
        if (trunk && channels.contains(*trunk))
            t.channels = channels.value(*trunk);
        t.months = months;
        t.fit = fit(values(months));
        if (t.channels)
            t.exhaustMonth = exhaustMonth(t.months, t.fit, *t.channels, lossTarget);
        r.trunks << t;
    }
    // Ascending trunk number, the rows without one last.
    std::stable_sort(r.trunks.begin(), r.trunks.end(), [](const Trunk &a, const Trunk &b) {
        if (a.trunk.has_value() != b.trunk.has_value())
            return a.trunk.has_value();
        return a.trunk && *a.trunk < *b.trunk;
    });
    return r;
}

Outcome run(const QString &connection, const ReportChoices &monthsChoices, const TrafficRun::Options &options)
{
    Outcome out;
    if (TrafficRun::refusesLossTarget(options.lossTarget, &out.error))
        return out;
    const QMap<qint64, int> channels = TrafficRun::selectedChannels(monthsChoices, options.channels);
    Result result;
    out.ran = TrafficRun::runWith(
        connection, monthsChoices,
        [&](const TrafficAnalysis &a) { result = compute(a, monthsChoices, options.lossTarget, channels); },
        &out.error);
    if (out.ran)
        out.result = result;
    return out;
}

double channelLimit(int channels, double lossTarget)
{
    if (channels <= 0 || !(lossTarget > 0 && lossTarget < 1))
        return 0;
    // B(A, n) grows with A: halve the interval between a load within the target and one beyond it.
    double low = 0, high = channels;
    while (ErlangB::loss(high, channels) <= lossTarget && high < 1e9)
        high *= 2;
    for (int i = 0; i < 100 && high - low > 1e-9 * high; ++i) {
        const double mid = (low + high) / 2;
        (ErlangB::loss(mid, channels) <= lossTarget ? low : high) = mid;
    }
    return low;
}

QString monthText(const QDate &first)
{
    return first.toString(QStringLiteral("yyyy-MM"));
}

} // namespace TrafficForecast
