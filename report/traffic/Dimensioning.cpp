// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/traffic/Dimensioning.h"

#include "report/traffic/ErlangB.h"

#include <algorithm>

namespace Dimensioning {

int linesE520(const TrafficFigures &f, double lossTarget)
{
    const int normal = ErlangB::linesNeeded(f.normalLoad.value_or(f.adph), lossTarget);
    // A negative count means the loss target is not above 0. It is returned at once, as std::max()
    // below would hide it behind the high load's count.
    if (normal < 0)
        return normal;
    return f.highLoad ? std::max(normal, ErlangB::linesNeeded(*f.highLoad, highLoadLoss)) : normal;
}

void setLinesNeeded(TrafficFigures *f, double lossTarget)
{
    f->linesNeededBusyHour = ErlangB::linesNeeded(f->busyHourErlangs, lossTarget);
    f->linesNeededAdph = ErlangB::linesNeeded(f->adph, lossTarget);
    f->linesNeededE520 = linesE520(*f, lossTarget);
}

std::optional<double> offeredEstimate(double carried, int channels)
{
    // The negated comparison also turns away NaN.
    if (channels <= 0 || !(carried >= 0))
        return std::nullopt;
    if (carried == 0)
        return 0.0;
    // A·(1 − B(n, A)) grows with A towards n: the A that carries `carried` lies between
    // `carried` itself and the bound, where there is one.
    const auto carriedAt = [channels](double a) { return a * (1 - ErlangB::loss(a, channels)); };
    // Loss is never negative, so the offered traffic cannot be less than the carried.
    double low = carried;
    double high = 10.0 * channels;
    // One channel carries A / (1 + A), at the bound 10 / 11 = 0.909. So 0.5 carried gives an
    // estimate of 1, and 0.95 gives none.
    if (carriedAt(high) < carried)
        return std::nullopt;
    for (int i = 0; i < 200 && high - low > 1e-12 * high; ++i) {
        const double mid = (low + high) / 2;
        (carriedAt(mid) < carried ? low : high) = mid;
    }
    return (low + high) / 2;
}

void setChannels(TrunkTraffic *t, std::optional<int> channels)
{
    t->channels = channels;
    // Cleared first, so that a trunk left without channels keeps no figures from an earlier call.
    t->utilisationPercent.reset();
    t->lossAtChannels.reset();
    t->offeredEstimate.reset();
    t->overChannels = false;
    if (!channels || *channels <= 0)
        return;
    const int n = *channels;
    t->utilisationPercent = t->busyHourErlangs / n * 100;
    t->lossAtChannels = ErlangB::loss(t->busyHourErlangs, n);
    // Either sign is enough: more simultaneous calls than channels, or a busy hour above n
    // erlangs. 24 erlangs on 30 channels are 80 %.
    t->overChannels = t->peakSimultaneous > n || *t->utilisationPercent > 100;
    t->offeredEstimate = offeredEstimate(t->busyHourErlangs, n);
}

} // namespace Dimensioning
