// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>

// The share of lost calls that the lines needed are counted for, as an operator types it:
// the traffic dialog's box and the command's --loss read it alike.
namespace LossTarget {

// What a number without "%" is: a share (--loss 0.01) or a percent (the dialog's "1").
enum class Bare { Share, Percent };

// "0.01", "0,01", ".5", "1e-6", "1E-3", "1%", "1 %", "5e-1 %": digits with one point or
// comma and an exponent if wanted, a percent when "%" follows; no sign but the exponent's,
// no "nan" or "inf". Nothing unless the share is above 0 and
// below 1: a target of 100 % would need no line at all.
std::optional<double> parse(const QString &text, Bare bare);

} // namespace LossTarget
