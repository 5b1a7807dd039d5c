// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "report/traffic/TrafficResult.h"

#include <optional>

// Lines for the traffic figures, by Erlang's loss formula.
namespace Dimensioning {

// The loss the high load may meet on the lines ITU-T E.520 gives: 7 %.
constexpr double highLoadLoss = 0.07;

// The lines of ITU-T E.520: enough for the normal load (the ADPFH while there are too few
// days for it) at `lossTarget`, and for the high load, where there is one, at 7 %.
int linesE520(const TrafficFigures &f, double lossTarget);

// linesNeededBusyHour, linesNeededAdph and linesNeededE520 for `lossTarget`.
void setLinesNeeded(TrafficFigures *f, double lossTarget);

// The offered traffic A with A·(1 − B(channels, A)) = carried: none without channels,
// or where no A below 10 × channels carries that much.
std::optional<double> offeredEstimate(double carried, int channels);

// The trunk's own figures against its channels: utilisation, loss at them, the flag when
// records and settings disagree, the offered estimate. Nothing without channels.
void setChannels(TrunkTraffic *t, std::optional<int> channels);

} // namespace Dimensioning
