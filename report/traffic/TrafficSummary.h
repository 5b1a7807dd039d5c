#pragma once

#include "report/traffic/TrafficResult.h"

#include <QStringList>

// The traffic figures as Russian text lines for the operator: erlangs with four decimals,
// the decimal comma, moments as DD.MM.YYYY HH:MM:SS.
namespace TrafficSummary {

// The figures of all selected rows, then a line per trunk. The high and normal loads only
// where the period holds enough days for them.
QStringList figures(const TrafficResult &result);

// What the figures mean: always that they are carried traffic; where a row counted more
// than one call, that the peak counts records.
QStringList notes(bool recordsNotCalls);

// A share as a percent in its shortest form: 0.01 is "1 %", 0.005 "0,5 %".
QString percent(double share);

} // namespace TrafficSummary
