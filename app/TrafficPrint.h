#pragma once

#include "report/ReportChoices.h"
#include "report/traffic/TrafficResult.h"

#include <QByteArray>
#include <QString>

// The printed traffic report of `ats-report traffic --pdf`.
namespace TrafficPrint {

// The PDF of the figures of `choices` (completed, their period and filters for the title),
// with those of the earlier period where one is compared. False with the reason shown to
// the operator when there is no document.
bool pdf(const ReportChoices &choices, const TrafficResult &result, const TrafficResult *earlier, QByteArray *bytes,
         QString *why);

} // namespace TrafficPrint
