// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Erlang's loss formula: the share of calls refused when `erlangs` of traffic is offered
// to `lines` lines and refused calls are lost.
namespace ErlangB {

// B(E, 0) = 1; B(E, n) = E·B(E, n−1) / (n + E·B(E, n−1)). 1 for n ≤ 0, 0 for E ≤ 0 and n > 0.
double loss(double erlangs, int lines);

// The smallest n with B(E, n) ≤ target; 0 for no traffic. -1 when the target can never be
// met (0 or less, or not a number).
int linesNeeded(double erlangs, double target);

} // namespace ErlangB
