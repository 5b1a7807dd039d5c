// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "report/traffic/TrafficResult.h"

#include <QMap>

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <queue>
#include <vector>

// Accumulates the selected rows of a traffic analysis one at a time, in ascending start,
// and computes the figures from them. Memory holds 24 cells per day with traffic and group
// (all rows, each trunk) and the occupations in progress, never the rows themselves.
class TrafficAnalysis
{
public:
    // firstDay, lastDay: day numbers, both included; excluded: Monday .. Sunday.
    TrafficAnalysis(qint64 firstDay, qint64 lastDay, const std::array<bool, 7> &excluded);
    TrafficAnalysis(const TrafficAnalysis &) = delete;
    TrafficAnalysis &operator=(const TrafficAnalysis &) = delete;

    // One row: an occupation of [start, start + seconds) (none when seconds ≤ 0) on `trunk`
    // (none for a null), counting `calls` calls. Starts must not decrease from row to row.
    void add(const QDateTime &start, double seconds, std::optional<qint64> trunk, qint64 calls);
    // The same with the start as a day number and the second of that day (no time zone
    // is consulted: the row reader's way, once per row).
    void add(qint64 startDay, int startSecond, double seconds, std::optional<qint64> trunk, qint64 calls);

    // lossTarget: the share of lost calls the lines needed are counted for (0.01 is 1 %);
    // channels: installed channels by trunk number.
    TrafficResult result(double lossTarget, const QMap<qint64, int> &channels) const;

private:
    struct Group
    {
        std::map<qint64, std::array<double, 24>> days; // seconds per clock hour, by day offset
        std::array<double, 24> *lastCells = nullptr;   // rows come in order: the day used last
        qint64 lastDay = -1;
        std::priority_queue<double, std::vector<double>, std::greater<double>> ends; // in progress
        qint64 peak = 0;
        std::optional<double> peakAt; // seconds from the period's first midnight
    };

    void addTo(Group *g, double t0, double t1);
    std::array<double, 24> &cells(Group *g, qint64 day);
    TrafficFigures figures(const Group &g, double lossTarget) const;
    bool counted(qint64 day) const;

    qint64 m_firstDay;
    qint64 m_span;  // days in the period; 0 when the last day is before the first
    qint64 m_days;  // counted days
    std::array<bool, 7> m_excluded;
    bool m_recordsNotCalls = false;
    Group m_all;
    std::map<std::optional<qint64>, Group> m_trunks;
    Group *m_lastTrunk = nullptr;
    std::optional<qint64> m_lastTrunkNumber;
};
