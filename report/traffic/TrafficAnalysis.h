// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "report/ReportChoices.h"
#include "report/traffic/TrafficResult.h"

#include <QMap>

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <queue>
#include <utility>
#include <vector>

// Accumulates the selected rows of a traffic analysis one at a time, in ascending start,
// and computes the figures from them. Memory holds 96 quarter-hour cells per day with
// traffic and group (all rows, each trunk) and the occupations in progress, never the
// rows themselves.
//
// Counted time: the counted days (the period's days less the excluded weekdays) from
// 00:00 of the first day to the end moment; of them only the complete clock hours count,
// (d, h) when d h:00 + 1 hour is not after the end moment. A row is an occupation of
// [start, start + seconds); the part of it inside counted hours counts, wherever it
// started (rows from the day before the period, from an excluded day or before an hour).
class TrafficAnalysis
{
public:
    // firstDay, lastDay: day numbers, both included; excluded: Monday .. Sunday;
    // endSecond: the end moment as the second of the last day, 86400 for its end.
    TrafficAnalysis(qint64 firstDay, qint64 lastDay, const std::array<bool, 7> &excluded, int endSecond = 86400);
    // The period of completed choices: to 24:00 of the last day with "Конец дня", else to
    // the choices' time of day.
    explicit TrafficAnalysis(const ReportChoices &choices);
    TrafficAnalysis(const TrafficAnalysis &) = delete;
    TrafficAnalysis &operator=(const TrafficAnalysis &) = delete;

    // The end moment of completed choices as the second of their last day.
    static int endSecond(const ReportChoices &choices);

    // One row: an occupation of [start, start + seconds) (none when seconds ≤ 0) on `trunk`
    // (none for a null), counting `calls` calls. Starts must not decrease from row to row.
    void add(const QDateTime &start, double seconds, std::optional<qint64> trunk, qint64 calls);
    // The same with the start as a day number and the second of that day (no time zone
    // is consulted: the row reader's way, once per row).
    void add(qint64 startDay, int startSecond, double seconds, std::optional<qint64> trunk, qint64 calls);

    // lossTarget: the share of lost calls the lines needed are counted for (0.01 is 1 %);
    // channels: installed channels by trunk number. Every trunk in `channels` is listed,
    // with zeros where it carried nothing.
    TrafficResult result(double lossTarget, const QMap<qint64, int> &channels) const;

    // The busy-hour traffic (TrafficFigures::busyHourErlangs) of the whole days
    // fromDay … toDay of the period alone, for all rows and for each trunk that carried
    // anything in the period: what a forecast takes month by month from one pass.
    struct BusyHours
    {
        double all = 0;
        std::map<std::optional<qint64>, double> trunks;
    };
    BusyHours busyHours(qint64 fromDay, qint64 toDay) const;

private:
    using Cells = std::array<double, 96>; // occupied seconds per quarter-hour

    struct Group
    {
        std::map<qint64, Cells> days;          // by day offset from the first day
        Cells *lastCells = nullptr;            // rows come in order: the day used last
        qint64 lastDay = -1;
        std::priority_queue<double, std::vector<double>, std::greater<double>> ends; // in progress
        // Later parts of occupations that cross time not counted, by their start.
        std::priority_queue<std::pair<double, double>, std::vector<std::pair<double, double>>,
                            std::greater<std::pair<double, double>>>
            pending;
        qint64 peak = 0;
        std::optional<double> peakAt;          // seconds from the period's first midnight
    };

    struct Profile
    {
        std::array<double, 24> hours{};
        std::optional<int> busyHour;
    };

    void addTo(Group *g, double t0, double t1);
    static void occupy(Group *g, double from, double to);
    static void startsUpTo(Group *g, double t);
    static double hourSeconds(const Cells &cells, int hour);
    Cells &cells(Group *g, qint64 day);
    TrafficFigures figures(const Group &g, double lossTarget) const;
    // The hour profile of the day offsets from … to.
    Profile profile(const Group &g, qint64 from, qint64 to) const;
    bool counted(qint64 day) const;
    int quartersOf(qint64 day) const;
    // The counted time from `t` on: the first counted moment at or after `t` and the end of
    // the counted stretch it begins; none when no counted time follows.
    std::optional<std::pair<double, double>> countedFrom(double t) const;

    qint64 m_firstDay;
    qint64 m_span;  // days in the period; 0 when the last day is before the first
    std::array<bool, 7> m_excluded;
    double m_end;   // the end moment, seconds from the first day's midnight
    qint64 m_days = 0;               // counted days
    std::vector<int> m_hours;        // complete counted hours of each day, 0 … 24
    std::vector<double> m_stretchEnd; // where the counted time that a day begins ends
    std::vector<qint64> m_nextCounted; // the first day from this one with counted time; -1: none
    bool m_recordsNotCalls = false;
    Group m_all;
    std::map<std::optional<qint64>, Group> m_trunks;
    Group *m_lastTrunk = nullptr;
    std::optional<qint64> m_lastTrunkNumber;
};
