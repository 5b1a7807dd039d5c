// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/TableExport.h"

#include "data/ResultGridModel.h"
#include "report/xlsx/CNumericLocale.h"
#include "report/xlsx/NarrowPath.h"
#include "data/ResultQuery.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <xlsxwriter.h>

namespace TableExport {

namespace {

// The text a Russian spreadsheet reads back as the value: the grid's text.
QString russianText(const QVariant &v)
{
    static const QLocale russian(QLocale::Russian, QLocale::Russia);
    return ResultGridModel::displayText(v, russian);
}

// Frees the workbook however the writing ends; workbook_close() also frees it.
struct WorkbookCloser
{
    // Null once xlsx() has taken over the closing, and also when the workbook could not be
    // created; then there is nothing to free.
    lxw_workbook *book;
    ~WorkbookCloser()
    {
        // The close result is dropped here: this runs only on a path that already returns its own
        // failure text, and the half-made file goes with the temporary folder.
        if (book)
            workbook_close(book);
    }
};

QString libraryReason(lxw_error e)
{
    return QString::fromUtf8(lxw_strerror(e));
}

} // namespace

// Builds the workbook as a file in a temporary folder, then reads it back into `bytes`. Each
// failing step returns false and, if `error` is given, a Russian reason; `bytes` must not be null
// and is left untouched until the finished file has been opened.
bool xlsx(const Book &book, QByteArray *bytes, QString *error)
{
    const auto fail = [&](const QString &why) {
        if (error)
            *error = QStringLiteral("Не удалось составить книгу Excel: %1").arg(why);
        return false;
    };
    // The library prints the cells' numbers, the column widths and the margins with printf:
    // in a Russian locale that gives "0,19", which no spreadsheet reads.
    const CNumericLocale cNumbers;
    if (!cNumbers.active())
        return fail(QStringLiteral("нет памяти"));
    // The library writes a file, and its own scratch files, in a folder of the user's
    // temporary folder; the caller puts the bytes where they belong.
    QTemporaryDir dir;
    if (!dir.isValid())
        return fail(dir.errorString());
    QByteArray tmpdir = narrowPath(dir.path());
    if (tmpdir.isEmpty())
        return fail(QStringLiteral("в пути временной папки «%1» есть буквы, которых нет в кодовой странице "
                                   "системы, а короткого имени у неё нет")
                        .arg(QDir::toNativeSeparators(dir.path())));
    const QByteArray path = tmpdir + "/book.xlsx";
    lxw_workbook_options options{};
    options.tmpdir = tmpdir.data();
    // Declared after cNumbers, dir and tmpdir, so it is destroyed before them: on an early return
    // the library still closes with C numbers and an existing folder.
    WorkbookCloser closer{workbook_new_opt(path.constData(), &options)};
    lxw_workbook *wb = closer.book;
    if (!wb)
        return fail(QStringLiteral("нет памяти"));

    lxw_format *bold = workbook_add_format(wb);
    format_set_bold(bold);
    lxw_format *date = workbook_add_format(wb);
    format_set_num_format(date, "dd.mm.yyyy");
    lxw_format *moment = workbook_add_format(wb);
    format_set_num_format(moment, "dd.mm.yyyy hh:mm:ss");

    // The first write error sticks: later writes are skipped, and it is checked once each sheet is
    // done.
    lxw_error e = LXW_NO_ERROR;
    const auto writeString = [&](lxw_worksheet *ws, int r, int c, const QString &s, lxw_format *f) {
        if (e == LXW_NO_ERROR)
            e = worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c), s.toUtf8().constData(), f);
    };
    // Adds a sheet with a bold title row. Null means that the sheet could not be added, for
    // instance because its name is too long or already used; an error in writing the titles goes
    // to `e` instead.
    const auto sheet = [&](const QString &title, const QStringList &columns) -> lxw_worksheet * {
        const QByteArray name = title.toUtf8();
        if (workbook_validate_sheet_name(wb, name.constData()) != LXW_NO_ERROR)
            return nullptr;
        lxw_worksheet *ws = workbook_add_worksheet(wb, name.constData());
        if (!ws)
            return nullptr;
        for (int c = 0; c < columns.size(); ++c)
            writeString(ws, 0, c, columns.at(c), bold);
        // Row 0, the titles, stays in view while the data scrolls.
        worksheet_freeze_panes(ws, 1, 0);
        return ws;
    };
    // Widths in characters plus 2 for air, held within 8 and 60: 3 characters give 8, 19 give 21,
    // 100 give 60.
    const auto widths = [&](lxw_worksheet *ws, const std::map<int, int> &chars) {
        for (const auto &[c, n] : chars)
            worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), std::clamp(n + 2, 8, 60), nullptr);
    };

    for (const Table &table : book.tables) {
        // The title row takes one row of the sheet, so a table of exactly LXW_ROW_MAX rows is
        // already one too many; columns have no such extra, hence the plain > below.
        if (table.rows.size() >= LXW_ROW_MAX)
            return fail(QStringLiteral("в таблице «%1» больше строк, чем помещается на лист").arg(table.title));
        if (table.columns.size() > LXW_COL_MAX)
            return fail(QStringLiteral("в таблице «%1» больше столбцов, чем помещается на лист").arg(table.title));
        lxw_worksheet *ws = sheet(table.title, table.columns);
        if (!ws)
            return fail(QStringLiteral("недопустимое имя листа «%1»").arg(table.title));
        std::map<int, int> chars;
        for (int c = 0; c < table.columns.size(); ++c)
            chars[c] = int(table.columns.at(c).size());
        for (int r = 0; r < table.rows.size() && e == LXW_NO_ERROR; ++r) {
            const QVariantList &row = table.rows.at(r);
            for (int c = 0; c < table.columns.size() && e == LXW_NO_ERROR; ++c) {
                // A row shorter than the columns yields an invalid value here, which counts as
                // null and leaves the cell blank.
                const QVariant v = row.value(c);
                if (v.isNull())
                    continue;
                const Kind kind = table.kinds.value(c, Kind::Text);
                const lxw_row_t xr = lxw_row_t(r + 1);
                const lxw_col_t xc = lxw_col_t(c);
                // A cell cannot hold infinity or NaN as a number, so these fall through to the
                // text branch, as does a value that does not fit its column's kind.
                if (kind == Kind::Number && ResultGridModel::isNumber(v) && std::isfinite(v.toDouble())) {
                    e = worksheet_write_number(ws, xr, xc, v.toDouble(), nullptr);
                    chars[c] = std::max(chars[c], int(russianText(v).size()));
                } else if (kind == Kind::Date && v.typeId() == QMetaType::QDate && v.toDate().year() >= 1900) {
                    // Spreadsheet dates count from 1900, so 31.12.1899 is written as text.
                    const QDate d = v.toDate();
                    lxw_datetime dt{d.year(), d.month(), d.day(), 0, 0, 0};
                    e = worksheet_write_datetime(ws, xr, xc, &dt, date);
                    // The length of "dd.mm.yyyy"; a moment below takes 19 with its time.
                    chars[c] = std::max(chars[c], 10);
                } else if (kind == Kind::Date && v.typeId() == QMetaType::QDateTime
                           && v.toDateTime().date().year() >= 1900) {
                    const QDateTime m = v.toDateTime();
                    // Whole seconds only: milliseconds are dropped, as the cell format shows none.
                    lxw_datetime dt{m.date().year(), m.date().month(), m.date().day(),
                                    m.time().hour(),  m.time().minute(), double(m.time().second())};
                    e = worksheet_write_datetime(ws, xr, xc, &dt, moment);
                    chars[c] = std::max(chars[c], 19);
                } else {
                    const QString s = russianText(v);
                    writeString(ws, r + 1, c, s, nullptr);
                    chars[c] = std::max(chars[c], int(s.size()));
                }
            }
        }
        widths(ws, chars);
        if (e != LXW_NO_ERROR)
            return fail(libraryReason(e));
    }
    if (!book.parameters.isEmpty()) {
        lxw_worksheet *ws = sheet(QStringLiteral("Параметры"), {QStringLiteral("Параметр"), QStringLiteral("Значение")});
        if (!ws)
            return fail(QStringLiteral("недопустимое имя листа «Параметры»"));
        // Both titles are 8 characters long.
        std::map<int, int> chars{{0, 8}, {1, 8}};
        for (int r = 0; r < book.parameters.size(); ++r) {
            const auto &[name, value] = book.parameters.at(r);
            writeString(ws, r + 1, 0, name, nullptr);
            writeString(ws, r + 1, 1, value, nullptr);
            chars[0] = std::max(chars[0], int(name.size()));
            chars[1] = std::max(chars[1], int(value.size()));
        }
        widths(ws, chars);
        if (e != LXW_NO_ERROR)
            return fail(libraryReason(e));
    }
    // workbook_close() frees the workbook even when it fails, so the closer must let go first or
    // it would be freed twice. The file is complete only after this call.
    closer.book = nullptr;
    e = workbook_close(wb);
    if (e != LXW_NO_ERROR)
        return fail(libraryReason(e));
    // Opened by Qt's own path, so no narrow form is needed; it is the same file.
    QFile file(dir.filePath(QStringLiteral("book.xlsx")));
    if (!file.open(QIODevice::ReadOnly))
        return fail(file.errorString());
    *bytes = file.readAll();
    // readAll() returns what it got even when reading breaks off, so only this check tells a cut
    // file from a whole one.
    if (file.error() != QFileDevice::NoError)
        return fail(file.errorString());
    return true;
}

} // namespace TableExport
