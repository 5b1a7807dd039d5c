// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "report/TableExport.h"
#include "report/traffic/TrafficResult.h"

#include <QByteArray>

// The traffic figures as files for other programs. Erlangs and percentages are rounded to
// six decimals and written in their shortest form: 0.5 is "0.5", 2 is "2".
namespace TrafficOutput {

// A JSON object: days, hours, busy_hour, busy_hour_erlangs, adph_erlangs,
// high_load_erlangs, normal_load_erlangs, peak_simultaneous, records_not_calls (a row
// counted more than one call: the peak counts records), peak_at, loss_target,
// lines_needed_busy_hour, lines_needed_adph, trunks, and compare (the same figures of the
// earlier period) when `earlier` is given.
QByteArray json(const TrafficResult &result, const TrafficResult *earlier = nullptr);

// CSV (RFC 4180, CR LF, UTF-8): the hour profile, one line per hour 0 … 23.
QByteArray hoursCsv(const TrafficResult &result);
// CSV: one line per trunk, the rows without a trunk number with an empty trunk field.
QByteArray trunksCsv(const TrafficResult &result);

// The same two tables with their values, for every format.
TableExport::Table hoursTable(const TrafficResult &result);
TableExport::Table trunksTable(const TrafficResult &result);
// The summary's lines as texts; with `earlier`, its column is titled `earlierTitle`.
TableExport::Table summaryTable(const TrafficResult &result, const TrafficResult *earlier,
                                const QString &earlierTitle);
// The CSV of a traffic analysis: the hour profile, an empty line, the trunk table.
QByteArray csv(const TrafficResult &result, TableExport::Dialect dialect);
// The lines of its "Параметры" sheet: the choices, the loss target and, unless
// `comparison` is empty, the period compared with.
QList<QPair<QString, QString>> parameters(const ReportChoices &choices, const QString &company, double lossTarget,
                                          const QString &comparison);
// Its workbook: the summary, the hour profile and the trunk table, then the parameters.
TableExport::Book book(const TrafficResult &result, const TrafficResult *earlier, const QString &earlierTitle,
                       const QList<QPair<QString, QString>> &parameters);

} // namespace TrafficOutput
