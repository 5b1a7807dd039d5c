// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QVector>

#include <array>
#include <optional>

// The figures of the traffic analysis for one group of occupations: all selected rows, or
// those of one trunk. Traffic in erlangs. Only counted time counts: the complete clock
// hours (and quarter-hours) of the counted days up to the period's end moment.
struct TrafficFigures
{
    qint64 days = 0;                   // counted days: not excluded, with a complete hour
    std::array<double, 24> hours{};    // hour profile A(h): the mean over the counted days whose hour h is complete
    std::optional<int> busyHour;       // the h of the largest A(h), the earliest on a tie; none without traffic
    double busyHourErlangs = 0;        // A(h) of the busy hour; 0 without traffic
    double adph = 0;                   // ADPFH: the mean over the counted days of each day's largest hour
    double adpqh = 0;                  // ADPQH: the same over complete quarter-hours
    std::optional<double> highLoad;    // mean of the 5 largest daily peak hours; 5 counted days or more
    std::optional<double> normalLoad;  // mean of the 30 largest daily peak hours; 30 counted days or more
    qint64 peakSimultaneous = 0;       // most occupations in progress at one moment of counted time
    std::optional<QDateTime> peakAt;   // the first moment it is reached; none without occupations
    int linesNeededBusyHour = 0;       // Erlang B at the loss target, for busyHourErlangs
    int linesNeededAdph = 0;           // the same for adph
    int linesNeededE520 = 0;           // E.520: normal load (adph while none) at the target, high load at 7 %
};

struct TrunkTraffic : TrafficFigures
{
    std::optional<qint64> trunk;               // none: the rows without a trunk number
    std::optional<int> channels;               // installed channels, where the settings give them
    std::optional<double> utilisationPercent;  // busyHourErlangs / channels, in %
    std::optional<double> lossAtChannels;      // B(channels, busyHourErlangs), a share
    // The records and the settings disagree: more occupations at once than channels, or a
    // utilisation above 100 %.
    bool overChannels = false;
    // The offered traffic A whose carried part A·(1 − B(channels, A)) is the busy-hour
    // traffic; none without channels or where no A below 10 × channels carries that much.
    std::optional<double> offeredEstimate;
};

struct TrafficResult : TrafficFigures
{
    // A row counted more than one call: peakSimultaneous counts records, not calls.
    bool recordsNotCalls = false;
    double lossTarget = 0.01;
    qint64 firstDay = 0;                       // the period: day numbers, both included
    qint64 lastDay = 0;
    QDateTime end;                             // the end moment of the counted time
    QVector<TrunkTraffic> trunks;              // ascending trunk number, the rows without one last
};
