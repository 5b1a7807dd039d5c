// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

class ResultQuery;
struct FinishedReport;
struct ReportChoices;
struct TrafficResult;
namespace TrafficForecast {
struct Result;
}

// The printed documents the commands write as PDF, laid out by the print layer.
struct DocumentWriters
{
    // The printed report of the result rows, titled as the finished report that gave them.
    static bool reportPdf(ResultQuery *rows, const FinishedReport &report, QByteArray *bytes, QString *error);
    // The printed traffic page of `company`'s figures, run at `made`; `earlier` may be null
    // (then `compareWeeks` is 0).
    static bool trafficPdf(const ReportChoices &choices, const TrafficResult &result, const TrafficResult *earlier,
                           int compareWeeks, const QString &company, const QDateTime &made, QByteArray *bytes,
                           QString *error);
    // The printed capacity forecast of `company`'s months, run at `made`.
    static bool forecastPdf(const ReportChoices &monthsChoices, const TrafficForecast::Result &result,
                            const QString &company, const QDateTime &made, QByteArray *bytes, QString *error);

    // Whether command arguments ask for a PDF.
    static bool asksForPdf(const QStringList &args);
};
