// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "report/ReportChoices.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

class ResultQuery;

// Tables as other programs take them: tab-separated text for the clipboard, CSV files and
// XLSX workbooks. The grid, the traffic tables and the commands all write through here.
namespace TableExport {

// What a column holds, which decides how a spreadsheet gets it: numbers as numbers, days
// as dates, everything else (durations such as "00:04:48" included) as text.
enum class Kind { Text, Number, Date };

struct Table
{
    QString title;          // the sheet's name in a workbook
    QStringList columns;
    QList<Kind> kinds;      // one per column
    QList<QVariantList> rows; // a null value is an empty cell
};

// A workbook: the tables, each a sheet, then the "Параметры" sheet of name and value lines
// when there are any.
struct Book
{
    QList<Table> tables;
    QList<QPair<QString, QString>> parameters;
};

enum class Dialect {
    Rfc,     // RFC 4180: "," between fields, decimal point, UTF-8 without a mark, CR LF
    ExcelRu, // a Russian spreadsheet's: ";" between fields, decimal comma, UTF-8 with a mark, CR LF
};

// The open result's rows; a column's kind comes from its first value that is not null.
Table fromResult(const ResultQuery &result, const QString &title = QStringLiteral("Отчёт"));

// The cells given as (row, column) of `whole`: the rows and columns they touch, in the
// table's order, with the cells not given left empty.
Table selection(const Table &whole, const QList<QPair<int, int>> &cells);

// The column names, then one line per row, fields apart by tabs, lines ended by LF; the
// cells as the grid shows them: days DD.MM.YYYY, numbers with a decimal comma and no group
// separators. A field holding a tab, a line break or a quote is quoted.
QString tsv(const Table &table);

// The tables one after the other, an empty line between two.
QByteArray csv(const QList<Table> &tables, Dialect dialect);
inline QByteArray csv(const Table &table, Dialect dialect) { return csv(QList<Table>{table}, dialect); }

// The workbook as an XLSX file's bytes. False with the reason in *error.
bool xlsx(const Book &book, QByteArray *bytes, QString *error);

// The lines of the "Параметры" sheet: the period, the filters, the company and the weekdays
// left out; with `reportKind` also the report kind and the count mode.
QList<QPair<QString, QString>> parameters(const ReportChoices &choices, const QString &company, bool reportKind);

// A dialect by its command-line name, "rfc" or "excel-ru".
std::optional<Dialect> dialectNamed(const QString &name);

} // namespace TableExport
