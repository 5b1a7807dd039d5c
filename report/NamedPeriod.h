// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QString>

#include <optional>
#include <utility>

// The periods a scheduled run names instead of two dates, as first and last day (both
// included) counted from `today`. Weeks begin on Monday.
//   today, yesterday
//   this-week    Monday of this week to today
//   last-week    Monday to Sunday of the week before this one
//   this-month   the 1st of this month to today
//   last-month   the whole month before this one
//   last-N-days  the N whole days before today, ending yesterday; N from 1 to 3660
// Any other name, or an N out of range, resolves to nothing.
namespace NamedPeriod {

std::optional<std::pair<QDate, QDate>> resolve(const QString &name, const QDate &today);

// The names as a usage text lists them.
QString names();

} // namespace NamedPeriod
