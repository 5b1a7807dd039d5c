// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/traffic/TrafficAnalysis.h"

#include "report/DayNumber.h"
#include "report/traffic/Dimensioning.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// Offsets treat each day as exactly 86400 seconds, with no clock changes, so d * kDay is midnight
// of day d throughout.
constexpr double kDay = 86400;
constexpr double kHour = 3600;
constexpr double kQuarter = 900;
constexpr qint64 kQuartersPerDay = 96;

// Needs 0 < n ≤ peaks.size(). The vector is taken by value because the partial sort reorders it.
// The two largest of 3, 1, 5 give 4.
double meanOfLargest(std::vector<double> peaks, size_t n)
{
    std::partial_sort(peaks.begin(), peaks.begin() + qsizetype(n), peaks.end(), std::greater<double>());
    double sum = 0;
    for (size_t i = 0; i < n; ++i)
        sum += peaks[i];
    return sum / double(n);
}

QDateTime momentOf(qint64 firstDay, double seconds)
{
    const qint64 at = qint64(std::floor(seconds));
    // Division rounded down, also below zero: second -1 gives day -1 and 23:59:59, where plain
    // integer division would give day 0 and a negative time.
    const qint64 day = at >= 0 ? at / 86400 : -((-at + 86399) / 86400);
    return QDateTime(DayNumber::toDate(firstDay + day), QTime(0, 0).addSecs(int(at - day * 86400)));
}

} // namespace

TrafficAnalysis::TrafficAnalysis(qint64 firstDay, qint64 lastDay, const std::array<bool, 7> &excluded, int endSecond)
    : m_firstDay(firstDay)
    , m_span(std::max<qint64>(0, lastDay - firstDay + 1))
    , m_excluded(excluded)
{
    // Two days with endSecond 43200 give 86400 + 43200 = 129600. An empty period ends at 0, so
    // add() then drops every occupation.
    m_end = m_span > 0 ? double(m_span - 1) * kDay + std::clamp(endSecond, 0, 86400) : 0;
    // Each day's counted stretch, where it runs on into the next days, and the next day
    // with one: the clipping of every row looks them up instead of walking the days.
    m_hours.assign(size_t(m_span), 0);
    for (qint64 d = 0; d < m_span; ++d) {
        // With m_end at 129600, day 0 has 36 hours ahead of it, clamped to 24, and day 1 has 12.
        // An excluded day keeps 0.
        if (counted(d))
            m_hours[size_t(d)] = int(std::clamp<double>(std::floor((m_end - double(d) * kDay) / kHour), 0, 24));
        // A last day cut off before 01:00 has no complete hour and so stays out of the divisor of
        // the averages.
        if (m_hours[size_t(d)] > 0)
            ++m_days;
    }
    m_stretchEnd.assign(size_t(m_span), 0);
    // The extra entry at the end stays -1, so looking up d + 1 is valid for the last day too.
    m_nextCounted.assign(size_t(m_span) + 1, -1);
    // Runs backwards because both tables take over the entry of the day after.
    for (qint64 d = m_span - 1; d >= 0; --d) {
        const int h = m_hours[size_t(d)];
        // Only a full day flows into the next. Three full days in a row all get 259200 as their
        // end; a day before an excluded one ends at its own midnight.
        const bool joins = h == 24 && d + 1 < m_span && m_hours[size_t(d + 1)] > 0;
        m_stretchEnd[size_t(d)] = joins ? m_stretchEnd[size_t(d + 1)] : double(d) * kDay + h * kHour;
        m_nextCounted[size_t(d)] = h > 0 ? d : m_nextCounted[size_t(d + 1)];
    }
}

TrafficAnalysis::TrafficAnalysis(const ReportChoices &c)
    : TrafficAnalysis(c.firstDay, c.lastDay, c.excluded, endSecond(c))
{
}

int TrafficAnalysis::endSecond(const ReportChoices &c)
{
    return c.endOfDay ? 86400 : c.timeOfDay.msecsSinceStartOfDay() / 1000;
}

// Looks at the period and the weekday alone: a counted day may still have no complete hour. The
// bounds come first because callers pass offsets outside the period.
bool TrafficAnalysis::counted(qint64 day) const
{
    return day >= 0 && day < m_span && !m_excluded[size_t(DayNumber::weekday(m_firstDay + day) - 1)];
}

// `day` must lie within the period. Quarters may go past the last complete hour: an end at 10:40
// leaves 10 hours but 42 quarters, up to 10:30. A day without a complete hour gets none.
int TrafficAnalysis::quartersOf(qint64 day) const
{
    if (m_hours[size_t(day)] == 0)
        return 0;
    return int(std::clamp<double>(std::floor((m_end - double(day) * kDay) / kQuarter), 0, kQuartersPerDay));
}

std::optional<std::pair<double, double>> TrafficAnalysis::countedFrom(double t) const
{
    qint64 d = t < 0 ? 0 : qint64(std::floor(t / kDay));
    if (d >= m_span)
        return std::nullopt;
    // `t` lies in a counted hour of day d; a time before the period is lifted to its first
    // midnight.
    if (m_hours[size_t(d)] > 0 && t < double(d) * kDay + m_hours[size_t(d)] * kHour)
        return std::make_pair(std::max(t, double(d) * kDay), m_stretchEnd[size_t(d)]);
    // Past day d's counted hours, so the search goes on from the next day. Asking again with a
    // stretch's end therefore gives a strictly later start, which lets the loop in addTo() finish.
    d = m_nextCounted[size_t(d + 1)];
    if (d < 0)
        return std::nullopt;
    return std::make_pair(double(d) * kDay, m_stretchEnd[size_t(d)]);
}

// The cached pointer stays valid because std::map does not move its elements on insertion.
TrafficAnalysis::Cells &TrafficAnalysis::cells(Group *g, qint64 day)
{
    if (g->lastCells && g->lastDay == day)
        return *g->lastCells;
    auto it = g->days.try_emplace(day).first; // a new day starts with zeros
    g->lastDay = day;
    g->lastCells = &it->second;
    return it->second;
}

// Needs calls in ascending `from`: an end once popped is gone, and an earlier start could no
// longer be counted against it.
void TrafficAnalysis::occupy(Group *g, double from, double to)
{
    // The occupations that ended by this start leave first, so back-to-back calls never
    // overlap.
    while (!g->ends.empty() && g->ends.top() <= from)
        g->ends.pop();
    g->ends.push(to);
    // The strict comparison keeps the first moment of the peak. [0, 60), [30, 90), [60, 120) peak
    // at 2 from second 30; at 60 the first has left, so 2 is only equalled.
    if (qint64(g->ends.size()) > g->peak) {
        g->peak = qint64(g->ends.size());
        g->peakAt = from;
    }
}

void TrafficAnalysis::startsUpTo(Group *g, double t)
{
    while (!g->pending.empty() && g->pending.top().first <= t) {
        const auto [from, to] = g->pending.top();
        g->pending.pop();
        occupy(g, from, to);
    }
}

// add() passes only occupations with t0 < t1 that overlap the time from the first midnight to
// m_end.
void TrafficAnalysis::addTo(Group *g, double t0, double t1)
{
    // The peak: the parts of the occupation inside counted time. The first starts in the
    // order the rows come; a part after time not counted waits for its moment.
    std::optional<std::pair<double, double>> part = countedFrom(t0);
    if (part && part->first < t1) {
        // Waiting parts that start no later than this one go in first, to keep the ascending order
        // occupy() relies on.
        startsUpTo(g, part->first);
        occupy(g, part->first, std::min(t1, part->second));
        // With the weekend excluded, a row from Friday 23:00 to Monday 01:00 occupies Friday at
        // once and queues Monday 00:00 to 01:00, since rows still to come may start before Monday.
        while ((part = countedFrom(part->second)) && part->first < t1)
            g->pending.emplace(part->first, std::min(t1, part->second));
    }

    // The seconds of [t0, t1) in each quarter-hour of the period; which of them count is
    // decided when the figures are taken.
    const qint64 periodQuarters = m_span * kQuartersPerDay;
    qint64 slot = std::max<qint64>(0, qint64(std::floor(t0 / kQuarter)));
    // Rounding up also fills the quarter that the end moment cuts; quartersOf() leaves it out
    // later.
    const qint64 lastSlot = std::min<qint64>(periodQuarters, qint64(std::ceil(m_end / kQuarter)));
    for (; slot < lastSlot; ++slot) {
        const double from = double(slot) * kQuarter;
        if (from >= t1)
            break;
        // An occupation [800, 2000) puts 100 s into quarter 0, 900 s into quarter 1 and 200 s into
        // quarter 2.
        const double seconds = std::min(from + kQuarter, t1) - std::max(from, t0);
        if (seconds > 0)
            cells(g, slot / kQuartersPerDay)[size_t(slot % kQuartersPerDay)] += seconds;
    }
}

void TrafficAnalysis::add(const QDateTime &start, double seconds, std::optional<qint64> trunk, qint64 calls)
{
    if (!start.isValid()) {
        // Without a start the row cannot be placed in time, so its call count alone decides the
        // flag.
        if (calls > 1)
            m_recordsNotCalls = true;
        return;
    }
    add(DayNumber::fromDate(start.date()), start.time().msecsSinceStartOfDay() / 1000, seconds, trunk, calls);
}

void TrafficAnalysis::add(qint64 startDay, int startSecond, double seconds, std::optional<qint64> trunk,
                          qint64 calls)
{
    const double t0 = double(startDay - m_firstDay) * kDay + startSecond;
    // A row of zero, negative or non-finite length occupies nothing, but can still set the flag
    // below.
    const bool occupies = seconds > 0 && std::isfinite(seconds);
    const double t1 = occupies ? t0 + seconds : t0;
    // The rows read but not counted (the day before, an excluded day) say nothing of the
    // figures: only a row of the counted days, or one reaching into counted time, does.
    if (calls > 1) {
        const qint64 day = startDay - m_firstDay;
        const std::optional<std::pair<double, double>> part = countedFrom(t0);
        // The first half covers rows that start on a counted day, even those of zero length; the
        // second covers rows that start elsewhere and last into counted time.
        if ((t0 >= 0 && t0 < m_end && counted(day)) || (part && part->first < t1))
            m_recordsNotCalls = true;
    }
    if (!occupies || t1 <= 0 || t0 >= m_end)
        return;
    addTo(&m_all, t0, t1);
    // The pointer is tested first because m_lastTrunkNumber starts out empty, which equals the
    // number of a row without a trunk.
    if (!m_lastTrunk || m_lastTrunkNumber != trunk) {
        m_lastTrunk = &m_trunks[trunk];
        m_lastTrunkNumber = trunk;
    }
    addTo(m_lastTrunk, t0, t1);
}

double TrafficAnalysis::hourSeconds(const Cells &c, int hour)
{
    const size_t q = size_t(hour) * 4;
    return c[q] + c[q + 1] + c[q + 2] + c[q + 3];
}

// An hour's mean is over the days on which that hour counts, quiet days included. With two days,
// the second ending at 12:00, hour 9 is divided by 2 and hour 15 by 1.
TrafficAnalysis::Profile TrafficAnalysis::profile(const Group &g, qint64 from, qint64 to) const
{
    Profile p;
    std::array<qint64, 24> daysOfHour{};
    for (qint64 d = std::max<qint64>(0, from); d <= std::min(to, m_span - 1); ++d) {
        for (int h = 0; h < m_hours[size_t(d)]; ++h)
            ++daysOfHour[size_t(h)];
    }
    std::array<double, 24> sums{};
    for (auto it = g.days.lower_bound(from); it != g.days.end() && it->first <= to; ++it) {
        for (int h = 0; h < m_hours[size_t(it->first)]; ++h)
            sums[size_t(h)] += hourSeconds(it->second, h);
    }
    for (size_t h = 0; h < 24; ++h) {
        if (daysOfHour[h] > 0)
            p.hours[h] = sums[h] / kHour / double(daysOfHour[h]);
        // Ties go to the earliest hour, and without traffic busyHour stays empty.
        if (p.hours[h] > 0 && (!p.busyHour || p.hours[h] > p.hours[size_t(*p.busyHour)]))
            p.busyHour = int(h);
    }
    return p;
}

TrafficFigures TrafficAnalysis::figures(const Group &source, double lossTarget) const
{
    // The parts still waiting for their moment are counted on a copy: figures may be taken
    // again after more rows.
    Group g;
    // Only the state behind the peak is copied. The cells are read from `source`, whose lastCells
    // pointer must not be carried into a copy.
    g.ends = source.ends;
    g.pending = source.pending;
    g.peak = source.peak;
    g.peakAt = source.peakAt;
    startsUpTo(&g, m_end);

    TrafficFigures f;
    f.days = m_days;
    f.peakSimultaneous = g.peak;
    if (g.peakAt)
        f.peakAt = momentOf(m_firstDay, *g.peakAt);

    const Profile p = profile(source, 0, m_span - 1);
    f.hours = p.hours;
    f.busyHour = p.busyHour;
    f.busyHourErlangs = p.busyHour ? p.hours[size_t(*p.busyHour)] : 0;

    // Daily peaks of the counted days with traffic; the other counted days peak at 0.
    std::vector<double> peaks;
    double hourSum = 0;
    double quarterSum = 0;
    for (const auto &[day, cells] : source.days) {
        // addTo() fills cells on excluded days too; they are left out here.
        if (day < 0 || day >= m_span || m_hours[size_t(day)] == 0)
            continue;
        double peak = 0;
        for (int h = 0; h < m_hours[size_t(day)]; ++h)
            peak = std::max(peak, hourSeconds(cells, h));
        double quarterPeak = 0;
        for (int q = 0; q < quartersOf(day); ++q)
            quarterPeak = std::max(quarterPeak, cells[size_t(q)]);
        peaks.push_back(peak / kHour);
        // Each day brings its own largest hour, whichever it is. If one day carries only 2 erlangs
        // at 10:00 and another only 4 at 15:00, adph is 3 while the busy hour's mean is 2.
        hourSum += peak / kHour;
        quarterSum += quarterPeak / kQuarter;
    }
    if (m_days > 0) {
        f.adph = hourSum / double(m_days);
        f.adpqh = quarterSum / double(m_days);
    }
    // Padding with zeros ensures one peak per counted day, which meanOfLargest() needs when fewer
    // days had traffic.
    peaks.resize(size_t(std::max<qint64>(m_days, qint64(peaks.size()))), 0.0);
    if (m_days >= 5)
        f.highLoad = meanOfLargest(peaks, 5);
    if (m_days >= 30)
        f.normalLoad = meanOfLargest(peaks, 30);

    Dimensioning::setLinesNeeded(&f, lossTarget);
    return f;
}

TrafficResult TrafficAnalysis::result(double lossTarget, const QMap<qint64, int> &channels) const
{
    TrafficResult r;
    // Assigns only the TrafficFigures part of the result; the fields of TrafficResult itself
    // follow.
    static_cast<TrafficFigures &>(r) = figures(m_all, lossTarget);
    r.recordsNotCalls = m_recordsNotCalls;
    r.lossTarget = lossTarget;
    r.firstDay = m_firstDay;
    r.lastDay = m_firstDay + m_span - 1;
    r.end = momentOf(m_firstDay, m_end);

    // The trunks that carried anything and those the settings list, ascending, the rows
    // without a trunk number last.
    std::map<std::optional<qint64>, const Group *> groups;
    for (const auto &[trunk, group] : m_trunks)
        groups.emplace(trunk, &group);
    // One empty group stands in for every idle trunk. The map holds pointers to it, so it must
    // outlive the loop below.
    const Group none;
    // emplace() leaves an existing key alone, so a listed trunk with traffic keeps its own group.
    for (auto it = channels.cbegin(); it != channels.cend(); ++it)
        groups.emplace(it.key(), &none);
    for (const auto &[trunk, group] : groups) {
        TrunkTraffic t;
        static_cast<TrafficFigures &>(t) = figures(*group, lossTarget);
        t.trunk = trunk;
        Dimensioning::setChannels(&t, trunk && channels.contains(*trunk) ? std::optional<int>(channels.value(*trunk))
                                                                         : std::nullopt);
        r.trunks << t;
    }
    // An empty optional sorts before any number, so the group without one, if present, is at the
    // front and is moved to the end.
    if (!r.trunks.isEmpty() && !r.trunks.first().trunk)
        r.trunks.append(r.trunks.takeFirst());
    return r;
}

TrafficAnalysis::BusyHours TrafficAnalysis::busyHours(qint64 fromDay, qint64 toDay) const
{
    const qint64 from = fromDay - m_firstDay;
    const qint64 to = toDay - m_firstDay;
    // The busy hour is chosen anew for these days and for each group, so a trunk's may differ from
    // that of all rows. No traffic gives 0.
    const auto erlangs = [&](const Group &g) {
        const Profile p = profile(g, from, to);
        return p.busyHour ? p.hours[size_t(*p.busyHour)] : 0.0;
    };
    BusyHours b;
    b.all = erlangs(m_all);
    for (const auto &[trunk, group] : m_trunks)
        b.trunks.emplace(trunk, erlangs(group));
    return b;
}
