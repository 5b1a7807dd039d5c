// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QPointF>
#include <QVariant>

#include <functional>

// The ranges and round steps of chart axes, for the window's chart and the printed one,
// and the lines the window's chart draws from the result rows. Nothing here needs a window.
namespace ChartScale {

// 1, 2 or 5 times a power of ten, at least raw; 1 when raw is not above 0.
double niceStep(double raw);

// Ticks from first to last at step.
struct Ticks
{
    double first = 0;
    double last = 1;
    double step = 1;
};

// How ticks are fitted to a range of values.
struct Rules
{
    // The range holds at most this many steps before the step is rounded up to niceStep.
    int divisions = 1;
    // The step is never shorter.
    double minStep = 0;
    // An end less than this share of a step past a tick stays on the tick: values that
    // are whole steps but for rounding do not get a tick of their own.
    double slack = 0;
};

// Ticks from a whole step at or below low to one at or above high, at least one step
// apart. A flat range gets room first: 0 to 1 at 0, else a tenth of the value either
// side. Non-finite ends, or high below low, give 0 to 1 at step 1.
Ticks ticks(double low, double high, const Rules &rules);

// The window's chart: incoming, outgoing and total load in ascending X.
struct Lines
{
    QList<QPointF> in;
    QList<QPointF> out;
    QList<QPointF> total;
};

// One value of a result row: column 0 the X, 1 the incoming and 2 the outgoing figure.
using RowValue = std::function<QVariant(int row, int column)>;

// The X of a row is the hour, or for dates the day number (days since 30.12.1899, a
// fraction for a time of day); rows without a usable X are left out. A figure that is
// not a finite number counts as 0. Rows of equal X keep their order; the total adds
// the incoming and the outgoing figure of the same position.
// An hour or a day without a row is drawn as 0 at its whole X, as the printed chart does:
// hours from 0 up to the last row's hour, days from the first row's day to the last one's
// (the rows of the first and last day stand anywhere within it). A span of more than
// maxFilled whole hours or days is not filled.
Lines lines(int rows, bool dates, const RowValue &value);
constexpr int maxFilled = 100000;

// The axes' ranges for the lines: X from the least to the greatest X, one hour or day
// either side of a single one; Y ticks from 0 or below over every value, at least 1 apart.
struct Fit
{
    double xMin = 0;
    double xMax = 0;
    Ticks y;
};
// False when the lines hold no point.
bool fit(const Lines &lines, Fit *fit);

} // namespace ChartScale
