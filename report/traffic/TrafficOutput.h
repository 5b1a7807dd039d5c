// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "report/TableExport.h"
#include "report/traffic/TrafficResult.h"

#include <QByteArray>
#include <QJsonObject>

// The traffic figures as files for other programs. Erlangs and percentages are rounded to
// six decimals and written in their shortest form: 0.5 is "0.5", 2 is "2".
namespace TrafficOutput {

// A JSON object: days, hours, busy_hour (null without traffic), busy_hour_erlangs,
// adph_erlangs, adpqh_erlangs, high_load_erlangs, normal_load_erlangs, peak_simultaneous,
// records_not_calls (a row counted more than one call: the peak counts records), peak_at,
// loss_target, lines_needed_busy_hour, lines_needed_adph, lines_needed_e520, period,
// trunks (each with its own figures and channels, utilisation_percent,
// loss_at_channels_percent, over_channels, offered_erlangs_estimate), choices (those the
// figures were run for, `company` the holding's name), and compare (the same figures of the
// earlier period, with its own period) when `earlier` is given. The choices' default says
// no filter, no weekday left out and no company.
QByteArray json(const TrafficResult &result, const TrafficResult *earlier = nullptr,
                const ReportChoices &choices = ReportChoices(), const QString &company = QString());
// {from, to, end}: "DD.MM.YYYY", "DD.MM.YYYY" and the end moment "DD.MM.YYYY HH:MM:SS" (the
// end of the last day is the next day's 00:00:00).
QJsonObject period(qint64 firstDay, qint64 lastDay, const QDateTime &end);
// {company, trunk, route, calling, called, excluded}: the names and filter texts as given,
// null where none; excluded the weekdays left out as --exclude names them ("sat", "sun").
QJsonObject choices(const ReportChoices &choices, const QString &company);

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
