// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "report/TableExport.h"

#include <QList>
#include <QString>
#include <QStringList>

class ErrorDisplay;
class QWidget;
struct ConnectionSettings;

// "Сохранить таблицу…": asks for a file and its kind (an Excel workbook, CSV for a Russian
// spreadsheet, RFC 4180 CSV) and writes it through OutputFile, never over the database or
// the settings. A failure is shown through `errors`.
class TableSaver
{
public:
    // The save dialog's file kinds, in the order it offers them.
    static QStringList nameFilters();

    // The workbook gets `book`; a CSV file `csvTables`, one after the other. True when a
    // file was written.
    static bool save(QWidget *parent, const TableExport::Book &book, const QList<TableExport::Table> &csvTables,
                     const ConnectionSettings &settings, ErrorDisplay *errors);

    // Writes the file of the kind of name filter `filter` (one of nameFilters()) to `file`.
    // False with the message in *error.
    static bool write(const QString &file, const QString &filter, const TableExport::Book &book,
                      const QList<TableExport::Table> &csvTables, const QStringList &protectedFiles, QString *error);
};
