// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "print/ChartPainter.h"
#include "report/ChartScale.h"

#include <QDate>
#include <QString>
#include <QVector>

#include <optional>

struct TrafficResult;

// The window's charts as pictures for the chart painter: the result rows', the traffic
// analysis's and the capacity forecast's.
namespace ChartPictures {

// The result rows' chart with its three lines (in, out, total), the bottom axis over days
// (day numbers) or hours, X from xMin to xMax and Y on ys.
ChartPicture result(const ChartScale::Lines &lines, bool dates, double xMin, double xMax, const ChartScale::Ticks &ys);
// The result chart's names of its lines, in the order of ResultChart's series.
QString resultLineName(int index);

// The traffic analysis: each hour's traffic, the ADPH level, the busy hour as a band and
// the earlier period's hours where one is compared.
ChartPicture traffic(const QString &title, const TrafficResult &now, const TrafficResult *before);

// What the forecast's chart draws: one group's measured months, its fitted line run on past
// them, and the traffic its channels carry at the loss target.
struct Forecast
{
    QString title;
    QDate firstMonth;                 // the first measured month's first day
    QVector<double> measured;         // busy-hour erlangs, one per month from firstMonth
    double slope = 0;                 // the fitted line: intercept + slope × month index
    double intercept = 0;
    int projected = 0;                // months the line runs on after the measured ones
    std::optional<double> limit;      // erlangs; none without channels
    QString limitName;                // the limit's legend entry
};
ChartPicture forecast(const Forecast &forecast);

// The month labels of months from firstMonth: every month, or every 2, 3, 6, 12 or 24, so
// that no more than a dozen stand; from 3 months up they fall on quarters, halves, years.
QVector<ChartTick> monthTicks(const QDate &firstMonth, int months);

} // namespace ChartPictures
