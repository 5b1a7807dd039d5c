// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "report/ReportChoices.h"
#include "report/TableExport.h"
#include "report/traffic/TrafficForecast.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// The capacity forecast as files for other programs, and as the window and the page
// show its tables.
namespace ForecastOutput {

// {"forecast": {months: [{month, busy_hour_erlangs}], slope_erlangs_per_month,
// intercept_erlangs, trunks: [{trunk, channels, months, slope_erlangs_per_month,
// intercept_erlangs, exhaust_month}]}, with the period, the choices and the loss target
// as the traffic JSON gives them.
QByteArray json(const TrafficForecast::Result &result, const ReportChoices &monthsChoices, const QString &company);

// The measured months: month, busy-hour traffic of all calls and of each trunk.
TableExport::Table monthsTable(const TrafficForecast::Result &result);
// One line per trunk: channels, slope, intercept, exhaust month.
TableExport::Table trunksTable(const TrafficForecast::Result &result);
// The two tables, an empty line between them.
QByteArray csv(const TrafficForecast::Result &result, TableExport::Dialect dialect);
// The lines of the workbook's "Параметры" sheet.
QList<QPair<QString, QString>> parameters(const ReportChoices &monthsChoices, const QString &company,
                                          double lossTarget, int months);
TableExport::Book book(const TrafficForecast::Result &result, const QList<QPair<QString, QString>> &parameters);

// The trunk table's texts as the window and the page show them.
QStringList trunkColumns();
QVector<QStringList> trunkRows(const TrafficForecast::Result &result);

} // namespace ForecastOutput
