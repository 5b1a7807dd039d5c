// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/DbError.h"
#include "report/ReportChoices.h"
#include "report/traffic/TrafficRun.h"

#include <QDate>
#include <QString>
#include <QVector>

#include <optional>

class TrafficAnalysis;

// The capacity forecast: the busy-hour traffic of each of N whole calendar months, a
// least-squares line over the month index 0 … N−1, projected over the next 36 months;
// for each trunk with channels, the first projected month that needs more lines at the
// loss target than it has.
namespace TrafficForecast {

constexpr int minMonths = 3;
constexpr int maxMonths = 120;
constexpr int horizon = 36;   // months projected after the last measured one

struct Month
{
    QDate first;              // the month's first day
    double busyHourErlangs = 0;
};

struct Fit
{
    double slope = 0;         // erlangs per month
    double intercept = 0;     // erlangs at index 0, the first measured month
    double at(int index) const { return intercept + slope * index; }
};

struct Trunk
{
    std::optional<qint64> trunk;  // none: the rows without a trunk number
    std::optional<int> channels;
    QVector<Month> months;
    Fit fit;
    // "YYYY-MM" of the first projected month short of channels, "now" when the last
    // measured month already is; empty (null) without channels, when the slope is not
    // positive or the month lies beyond the horizon.
    QString exhaustMonth;
};

struct Result
{
    double lossTarget = 0.01;
    QVector<Month> months;        // all selected calls, in order
    Fit fit;
    QVector<Trunk> trunks;        // ascending trunk number, the rows without one last
};

// The N whole calendar months that end with the last complete month before `today`:
// `choices` (completed) with their period set to those months, each to its end.
ReportChoices months(const ReportChoices &choices, int n, const QDate &today);

// The least-squares line through (0, v0) … (N−1, vN−1).
Fit fit(const QVector<double> &values);

// The forecast from one analysis over the months of months(): each month's busy-hour
// traffic, the lines, the exhaust months.
Result compute(const TrafficAnalysis &analysis, const ReportChoices &monthsChoices, double lossTarget,
               const QMap<qint64, int> &channels);

struct Outcome
{
    bool ran = false;
    DbError error;
    Result result;
};

// One pass over the rows of `monthsChoices` (from months()) on the named connection
// (empty: the program's), on the database thread.
Outcome run(const QString &connection, const ReportChoices &monthsChoices, const TrafficRun::Options &options);

// The most busy-hour traffic `channels` channels carry within the loss target: the largest
// A with B(A, channels) ≤ lossTarget; 0 without channels. What a chart draws as a trunk's limit.
double channelLimit(int channels, double lossTarget);

// "YYYY-MM" of a month.
QString monthText(const QDate &first);

} // namespace TrafficForecast
