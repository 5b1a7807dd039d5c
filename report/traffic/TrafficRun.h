// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "report/ReportChoices.h"
#include "report/Statement.h"
#include "report/traffic/TrafficResult.h"

#include <QMap>
#include <QString>

#include <functional>

class TrafficAnalysis;

// The traffic analysis of the report's selection: the statement that reads the selected
// rows and the run that streams them through the analysis.
namespace TrafficRun {

// SELECT start_time, inp, outp, trunk_number, InpCalls, OutpCalls FROM v_ats_2 with the
// report's conditions and binds but for the weekdays, from the day before the first day
// (calls carried into the period count for their part in it) to the end moment, ORDER BY
// start_time.
Statement statement(const ReportChoices &choices);

// The same choices `weeks` weeks earlier (both ends moved by 7 × weeks days, so weekdays
// stay aligned: 4 and 52 are the comparisons offered), with the same end moment: the
// same clock time on its last day where this period ends at a time of day.
ReportChoices earlier(const ReportChoices &choices, int weeks);

struct Options
{
    double lossTarget = 0.01;        // the share of lost calls lines are counted for; 0 < p < 1
    QMap<qint64, int> channels;      // installed channels by trunk number
};

// With a trunk filter only that trunk's channels matter: the others carried nothing
// selected and are not listed.
QMap<qint64, int> selectedChannels(const ReportChoices &choices, const QMap<qint64, int> &channels);
// True, with the message in *error, unless 0 < lossTarget < 1.
bool refusesLossTarget(double lossTarget, DbError *error);

struct Outcome
{
    bool ran = false;
    DbError error;                   // why it did not run
    TrafficResult result;
};

// Runs the statement for `choices` (completed, as for the report) on the named connection
// (empty: the program's), reading the rows forward only, on the database thread.
Outcome run(const QString &connection, const ReportChoices &choices, const Options &options);

// The same run handing the filled analysis to `use` (on the database thread, before the
// run returns) instead of taking its figures. False with *error when it did not run.
bool runWith(const QString &connection, const ReportChoices &choices,
             const std::function<void(const TrafficAnalysis &)> &use, DbError *error);

} // namespace TrafficRun
