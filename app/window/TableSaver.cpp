// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window/TableSaver.h"

#include "data/ErrorDisplay.h"
#include "data/OutputFile.h"
#include "data/Settings.h"
#include "data/StateFile.h"
#include "report/DayNumber.h"

#include <QFileDialog>

// The order is a contract: write() and save() choose the file kind by position, the workbook at 0
// and the Excel CSV at 1. Moving or inserting an entry means changing both of them too.
QStringList TableSaver::nameFilters()
{
    return {QStringLiteral("Книга Excel (*.xlsx)"), QStringLiteral("CSV для Excel, разделитель «;» (*.csv)"),
            QStringLiteral("CSV (RFC 4180, разделитель «,») (*.csv)")};
}

bool TableSaver::write(const QString &file, const QString &filter, const TableExport::Book &book,
                       const QList<TableExport::Table> &csvTables, const QStringList &protectedFiles, QString *error)
{
    // Tested before anything is built, so a protected target is refused without its file being
    // touched. A non-empty match is also the text put in brackets in the message.
    const QString kept = OutputFile::protectedMatch(file, protectedFiles);
    if (!kept.isEmpty()) {
        *error = QStringLiteral("Таблицу нельзя сохранить в «%1»: это файл базы данных или настроек программы (%2). "
                                "Выберите другой файл.")
                     .arg(file, kept);
        return false;
    }
    const QStringList filters = nameFilters();
    QByteArray bytes;
    if (filter == filters.at(0)) {
        // The whole workbook is built in memory first; if that fails, the method returns with the
        // message in *error before the target file is opened for writing.
        if (!TableExport::xlsx(book, &bytes, error))
            return false;
    } else {
        // Only the second filter text gives the Russian dialect. Whatever else reaches this
        // branch, even a text that is not in nameFilters(), is written as RFC 4180 CSV.
        const bool ru = filter == filters.at(1);
        bytes = TableExport::csv(csvTables, ru ? TableExport::Dialect::ExcelRu : TableExport::Dialect::Rfc);
    }
    return OutputFile::write(file, bytes, error);
}

bool TableSaver::save(QWidget *parent, const TableExport::Book &book, const QList<TableExport::Table> &csvTables,
                      const ConnectionSettings &settings, ErrorDisplay *errors, const QString &suggestedName)
{
    QFileDialog dialog(parent, QStringLiteral("Сохранить таблицу"));
    dialog.setObjectName(QStringLiteral("saveTableDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The same dialog on every desktop, and one the tests can drive.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilters(nameFilters());
    dialog.setDirectory(SaveLocation::startFolder());
    // Both CSV kinds share one extension, so switching between them leaves the suffix as it was.
    const auto suffixOf = [](const QString &filter) {
        return filter == nameFilters().at(0) ? QStringLiteral("xlsx") : QStringLiteral("csv");
    };
    // Completes a name typed without an extension: with the first kind chosen, "Отчёт" becomes
    // "Отчёт.xlsx".
    dialog.setDefaultSuffix(suffixOf(nameFilters().at(0)));
    const QString base = SaveLocation::fileName(suggestedName);
    if (!base.isEmpty())
        dialog.selectFile(base + QLatin1Char('.') + suffixOf(nameFilters().at(0)));
    // Choosing another kind also gives the suggested name that kind's extension (the
    // dialog's own doing, in save mode).
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&](const QString &filter) { dialog.setDefaultSuffix(suffixOf(filter)); });
    // Cancelling returns false just as a failed write does, but shows no message, so a caller
    // cannot tell the two apart by the result.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    const QString file = dialog.selectedFiles().constFirst();
    const QString filter = dialog.selectedNameFilter();
    // Remembered before the write, so the location is kept even when the write then fails.
    SaveLocation::remember(file);
    QString error;
    if (!write(file, filter, book, csvTables, OutputFile::protectedFiles(settings), &error)) {
        errors->showMessage(error);
        return false;
    }
    return true;
}

// Any kind other than DayByDay takes the second name.
QString TableSaver::reportName(const ReportChoices &choices)
{
    const QString kind =
        choices.kind == ReportChoices::DayByDay ? QStringLiteral("По дням") : QStringLiteral("Суточный отчёт");
    return SaveLocation::periodName(kind, DayNumber::toDate(choices.firstDay), DayNumber::toDate(choices.lastDay));
}

QString TableSaver::trafficName(const ReportChoices &choices)
{
    return SaveLocation::periodName(QStringLiteral("Анализ нагрузки"), DayNumber::toDate(choices.firstDay),
                                    DayNumber::toDate(choices.lastDay));
}

QString TableSaver::forecastName(const ReportChoices &monthsChoices)
{
    return SaveLocation::periodName(QStringLiteral("Прогноз нагрузки"), DayNumber::toDate(monthsChoices.firstDay),
                                    DayNumber::toDate(monthsChoices.lastDay));
}
