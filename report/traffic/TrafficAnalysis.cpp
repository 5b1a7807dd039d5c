// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/traffic/TrafficAnalysis.h"

#include "report/DayCounter.h"
#include "report/DayNumber.h"
#include "report/traffic/ErlangB.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

constexpr double kHour = 3600;
constexpr qint64 kHoursPerDay = 24;

double meanOfLargest(std::vector<double> peaks, size_t n)
{
    std::partial_sort(peaks.begin(), peaks.begin() + qsizetype(n), peaks.end(), std::greater<double>());
    double sum = 0;
    for (size_t i = 0; i < n; ++i)
        sum += peaks[i];
    return sum / double(n);
}

} // namespace

TrafficAnalysis::TrafficAnalysis(qint64 firstDay, qint64 lastDay, const std::array<bool, 7> &excluded)
    : m_firstDay(firstDay)
    , m_span(std::max<qint64>(0, lastDay - firstDay + 1))
    , m_days(std::max<qint64>(0, DayCounter::compute(firstDay, lastDay, excluded).days))
    , m_excluded(excluded)
{
}

bool TrafficAnalysis::counted(qint64 day) const
{
    return day >= 0 && day < m_span && !m_excluded[size_t(DayNumber::weekday(m_firstDay + day) - 1)];
}

std::array<double, 24> &TrafficAnalysis::cells(Group *g, qint64 day)
{
    if (g->lastCells && g->lastDay == day)
        return *g->lastCells;
    auto it = g->days.try_emplace(day).first; // a new day starts with zeros
    g->lastDay = day;
    g->lastCells = &it->second;
    return it->second;
}

void TrafficAnalysis::addTo(Group *g, double t0, double t1)
{
    // Peak: the occupations that ended by this start leave first, so back-to-back calls
    // never overlap.
    while (!g->ends.empty() && g->ends.top() <= t0)
        g->ends.pop();
    g->ends.push(t1);
    if (qint64(g->ends.size()) > g->peak) {
        g->peak = qint64(g->ends.size());
        g->peakAt = t0;
    }

    // The seconds of [t0, t1) in each clock hour of the period; what falls outside it is
    // left out here, what falls on an excluded weekday when the figures are taken.
    const qint64 periodHours = m_span * kHoursPerDay;
    qint64 slot = std::max<qint64>(0, qint64(std::floor(t0 / kHour)));
    for (; slot < periodHours; ++slot) {
        const double from = double(slot) * kHour;
        if (from >= t1)
            break;
        const double seconds = std::min(from + kHour, t1) - std::max(from, t0);
        if (seconds > 0)
            cells(g, slot / kHoursPerDay)[size_t(slot % kHoursPerDay)] += seconds;
    }
}

void TrafficAnalysis::add(const QDateTime &start, double seconds, std::optional<qint64> trunk, qint64 calls)
{
    if (!start.isValid()) {
        if (calls > 1)
            m_recordsNotCalls = true;
        return;
    }
    add(DayNumber::fromDate(start.date()), start.time().msecsSinceStartOfDay() / 1000, seconds, trunk, calls);
}

void TrafficAnalysis::add(qint64 startDay, int startSecond, double seconds, std::optional<qint64> trunk,
                          qint64 calls)
{
    if (calls > 1)
        m_recordsNotCalls = true;
    if (!(seconds > 0))
        return;
    const double t0 = double(startDay - m_firstDay) * 86400.0 + startSecond;
    const double t1 = t0 + seconds;
    addTo(&m_all, t0, t1);
    if (!m_lastTrunk || m_lastTrunkNumber != trunk) {
        m_lastTrunk = &m_trunks[trunk];
        m_lastTrunkNumber = trunk;
    }
    addTo(m_lastTrunk, t0, t1);
}

TrafficFigures TrafficAnalysis::figures(const Group &g, double lossTarget) const
{
    TrafficFigures f;
    f.days = m_days;
    f.peakSimultaneous = g.peak;
    if (g.peakAt) {
        const qint64 at = qint64(*g.peakAt);
        const qint64 day = at >= 0 ? at / 86400 : -((-at + 86399) / 86400);
        f.peakAt = QDateTime(DayNumber::toDate(m_firstDay + day), QTime(0, 0).addSecs(int(at - day * 86400)));
    }

    std::array<double, 24> sums{};
    std::vector<double> peaks; // of the counted days with traffic; the others peak at 0
    for (const auto &[day, cells] : g.days) {
        if (!counted(day))
            continue;
        double peak = 0;
        for (size_t h = 0; h < 24; ++h) {
            sums[h] += cells[h];
            peak = std::max(peak, cells[h]);
        }
        peaks.push_back(peak / kHour);
    }
    if (m_days > 0) {
        for (size_t h = 0; h < 24; ++h)
            f.hours[h] = sums[h] / kHour / double(m_days);
        double sum = 0;
        for (const double p : peaks)
            sum += p;
        f.adph = sum / double(m_days);
    }
    for (int h = 1; h < 24; ++h) {
        if (f.hours[size_t(h)] > f.hours[size_t(f.busyHour)])
            f.busyHour = h;
    }
    f.busyHourErlangs = f.hours[size_t(f.busyHour)];

    peaks.resize(size_t(std::max<qint64>(m_days, qint64(peaks.size()))), 0.0);
    if (m_days >= 5)
        f.highLoad = meanOfLargest(peaks, 5);
    if (m_days >= 30)
        f.normalLoad = meanOfLargest(peaks, 30);

    f.linesNeededBusyHour = ErlangB::linesNeeded(f.busyHourErlangs, lossTarget);
    f.linesNeededAdph = ErlangB::linesNeeded(f.adph, lossTarget);
    return f;
}

TrafficResult TrafficAnalysis::result(double lossTarget, const QMap<qint64, int> &channels) const
{
    TrafficResult r;
    static_cast<TrafficFigures &>(r) = figures(m_all, lossTarget);
    r.recordsNotCalls = m_recordsNotCalls;
    r.lossTarget = lossTarget;
    for (const auto &[trunk, group] : m_trunks) {
        TrunkTraffic t;
        static_cast<TrafficFigures &>(t) = figures(group, lossTarget);
        t.trunk = trunk;
        if (trunk && channels.contains(*trunk)) {
            const int n = channels.value(*trunk);
            t.channels = n;
            t.utilisationPercent = t.busyHourErlangs / n * 100;
            t.lossAtChannels = ErlangB::loss(t.busyHourErlangs, n);
        }
        r.trunks << t;
    }
    // The map puts the rows without a trunk first; the table shows them last.
    if (!r.trunks.isEmpty() && !r.trunks.first().trunk)
        r.trunks.append(r.trunks.takeFirst());
    return r;
}
