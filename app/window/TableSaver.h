// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "report/ReportChoices.h"
#include "report/TableExport.h"

#include <QList>
#include <QString>
#include <QStringList>

class ErrorDisplay;
class QWidget;
struct ConnectionSettings;

// "Сохранить таблицу…": asks for a file and its kind (an Excel workbook, CSV for a Russian
// spreadsheet, RFC 4180 CSV) and writes it through OutputFile, never over the database or
// the settings. A failure is shown through `errors`. The dialog opens where the last save
// went (SaveLocation) and suggests `suggestedName` with the chosen kind's extension.
class TableSaver
{
public:
    // The save dialog's file kinds, in the order it offers them.
    static QStringList nameFilters();

    // The workbook gets `book`; a CSV file `csvTables`, one after the other. True when a
    // file was written.
    static bool save(QWidget *parent, const TableExport::Book &book, const QList<TableExport::Table> &csvTables,
                     const ConnectionSettings &settings, ErrorDisplay *errors,
                     const QString &suggestedName = QString());

    // The names a saved report's files are given: the report kind as the window names it
    // and the period, "Суточный отчёт 01.12.2001–31.12.2001", "По дням 01.12.2001–31.12.2001";
    // the traffic analysis of the same choices, "Анализ нагрузки 01.12.2001–31.12.2001";
    // the forecast over the months of `monthsChoices`, "Прогноз нагрузки 01.12.2024–30.11.2026".
    // Without an extension.
    static QString reportName(const ReportChoices &choices);
    static QString trafficName(const ReportChoices &choices);
    static QString forecastName(const ReportChoices &monthsChoices);

    // Writes the file of the kind of name filter `filter` (one of nameFilters()) to `file`.
    // False with the message in *error.
    static bool write(const QString &file, const QString &filter, const TableExport::Book &book,
                      const QList<TableExport::Table> &csvTables, const QStringList &protectedFiles, QString *error);
};
