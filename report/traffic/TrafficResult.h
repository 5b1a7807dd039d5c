// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QVector>

#include <array>
#include <optional>

// The figures of the traffic analysis for one group of occupations: all selected rows, or
// those of one trunk. Traffic in erlangs, on clock hours.
struct TrafficFigures
{
    qint64 days = 0;                   // counted days N: the period's days not excluded
    std::array<double, 24> hours{};    // hour profile: A_h, the mean over the counted days
    int busyHour = 0;                  // the h of the largest A_h, the earliest on a tie
    double busyHourErlangs = 0;        // A_h of the busy hour
    double adph = 0;                   // mean daily peak hour traffic
    std::optional<double> highLoad;    // mean of the 5 largest daily peaks; 5 days or more
    std::optional<double> normalLoad;  // mean of the 30 largest daily peaks; 30 days or more
    qint64 peakSimultaneous = 0;       // most occupations in progress at one moment
    std::optional<QDateTime> peakAt;   // the first moment it is reached; none without occupations
    int linesNeededBusyHour = 0;       // Erlang B at the loss target, for busyHourErlangs
    int linesNeededAdph = 0;           // the same for adph
};

struct TrunkTraffic : TrafficFigures
{
    std::optional<qint64> trunk;               // none: the rows without a trunk number
    std::optional<int> channels;               // installed channels, where the settings give them
    std::optional<double> utilisationPercent;  // busyHourErlangs / channels, in %
    std::optional<double> lossAtChannels;      // B(busyHourErlangs, channels)
};

struct TrafficResult : TrafficFigures
{
    // A row counted more than one call: peakSimultaneous counts records, not calls.
    bool recordsNotCalls = false;
    double lossTarget = 0.01;
    QVector<TrunkTraffic> trunks;              // ascending trunk number, the rows without one last
};
