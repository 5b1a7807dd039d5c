// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "report/traffic/TrafficResult.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVector>

// The traffic figures as the window and the printed page show them: Russian texts with a
// decimal comma. Both read their texts from here, so that screen and paper agree.
namespace TrafficSummary {

// "12:00–13:00": the clock hour h, 0 … 23.
QString hourRange(int hour);
// The busy hour's range, "нет" without traffic.
QString busyHour(const std::optional<int> &hour);
// Erlangs with two decimals: "4,52".
QString erlangs(double value);
// A share as percent: 0.01 is "1", 0.005 is "0,5", 0.000001 is "0,0001"; three decimals,
// or as many as the first three digits of a smaller value take, without trailing zeros.
QString percent(double share);
// The change from `before` to `now` in percent, signed: "+12,5 %", "−3,0 %"; "—" when
// `before` is 0 (no change can be given).
QString change(double now, double before);

// The figures again for another loss target: the lines needed follow it; nothing else
// depends on it.
TrafficResult withLossTarget(TrafficResult result, double lossTarget);

// One line of the summary. `earlier` and `change` are empty without a comparison, and
// `change` also where a change means nothing (an hour, a moment).
struct Line
{
    QString label;
    QString now;
    QString earlier;
    QString change;
};
QVector<Line> lines(const TrafficResult &now, const TrafficResult *earlier = nullptr);

// What the figures are: carried traffic.
QString carriedNote();
// Empty unless a row counted more than one call.
QString recordsNote(const TrafficResult &result);
// The mark beside the channels of a trunk whose records and settings disagree (more
// occupations at once than channels, or a utilisation above 100 %), what it says, and the
// line that explains the mark where a trunk of the result has it (else empty).
QString overChannelsMark();
QString overChannelsNote();
QString overChannelsLegend(const TrafficResult &result);

// The figures as the headless command prints them, a line each: erlangs with four
// decimals and their unit, then a line per trunk. The high and normal loads only where the
// period holds enough days for them.
QStringList textLines(const TrafficResult &result);

// The trunk table, one set of columns for the window, the page and the files: the column
// titles, the cells of each trunk as texts (the window, the page; the channels marked where
// records and settings disagree) and as values (the files: numbers, null where a figure is
// none; the loss in percent), in the result's order.
QStringList trunkColumns();
QVector<QStringList> trunkRows(const TrafficResult &result);
QVector<QVariantList> trunkValues(const TrafficResult &result);

} // namespace TrafficSummary
