// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "report/ReportChoices.h"

#include <QStringList>

// The filled-in filters of a report's choices as the operator reads them in a heading:
// "транк 20", "роутинг 100", "номер звонящего 123", "номер телефона 456", in that order.
namespace FilterTexts {

QStringList of(const ReportChoices &choices);

} // namespace FilterTexts
