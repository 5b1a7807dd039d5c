// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/traffic/ErlangB.h"

#include <cmath>

namespace ErlangB {

double loss(double erlangs, int lines)
{
    if (lines <= 0)
        return 1;
    if (!(erlangs > 0))
        return 0;
    double b = 1;
    for (int n = 1; n <= lines; ++n)
        b = erlangs * b / (n + erlangs * b);
    return b;
}

int linesNeeded(double erlangs, double target)
{
    if (!(target > 0))
        return -1;
    if (!(erlangs > 0))
        return 0;
    // B falls with every line added, towards 0, so the loop ends for any target above 0.
    double b = 1;
    int n = 0;
    while (b > target) {
        ++n;
        b = erlangs * b / (n + erlangs * b);
    }
    return n;
}

} // namespace ErlangB
