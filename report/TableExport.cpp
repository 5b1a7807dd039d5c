// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/TableExport.h"

#include "data/ResultGridModel.h"
#include "data/ResultQuery.h"
#include "report/CsvWriter.h"
#include "report/DayNumber.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace TableExport {

namespace {

const QLocale &russian()
{
    static const QLocale locale(QLocale::Russian, QLocale::Russia);
    return locale;
}

// The text a Russian spreadsheet reads back as the value: the grid's text.
QString russianText(const QVariant &v)
{
    return ResultGridModel::displayText(v, russian());
}

Kind kindOf(const QVariant &v)
{
    if (ResultGridModel::isNumber(v))
        return Kind::Number;
    if (v.typeId() == QMetaType::QDate)
        return Kind::Date;
    return Kind::Text;
}

QString tsvField(const QString &text)
{
    if (!text.contains(QLatin1Char('\t')) && !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r'))
        && !text.contains(QLatin1Char('"')))
        return text;
    QString q = text;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

} // namespace

Table fromResult(const ResultQuery &result, const QString &title)
{
    Table t;
    t.title = title;
    t.columns = result.columnNames();
    const int columns = result.columnCount();
    const int rows = result.rowCount();
    for (int c = 0; c < columns; ++c) {
        Kind kind = Kind::Text;
        for (int r = 0; r < rows; ++r) {
            const QVariant v = result.value(r, c);
            if (!v.isNull()) {
                kind = kindOf(v);
                break;
            }
        }
        t.kinds << kind;
    }
    t.rows.reserve(rows);
    for (int r = 0; r < rows; ++r) {
        QVariantList row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c)
            row << result.value(r, c);
        t.rows << row;
    }
    return t;
}

Table selection(const Table &whole, const QList<QPair<int, int>> &cells)
{
    std::set<int> rows, columns;
    std::set<std::pair<int, int>> chosen;
    for (const auto &[r, c] : cells) {
        if (r < 0 || r >= whole.rows.size() || c < 0 || c >= whole.columns.size())
            continue;
        rows.insert(r);
        columns.insert(c);
        chosen.insert({r, c});
    }
    Table t;
    t.title = whole.title;
    for (const int c : columns) {
        t.columns << whole.columns.at(c);
        t.kinds << whole.kinds.value(c, Kind::Text);
    }
    for (const int r : rows) {
        QVariantList row;
        for (const int c : columns)
            row << (chosen.count({r, c}) ? whole.rows.at(r).value(c) : QVariant());
        t.rows << row;
    }
    return t;
}

QString tsv(const Table &table)
{
    QStringList lines;
    QStringList header;
    for (const QString &name : table.columns)
        header << tsvField(name);
    lines << header.join(QLatin1Char('\t'));
    for (const QVariantList &row : table.rows) {
        QStringList fields;
        for (int c = 0; c < table.columns.size(); ++c)
            fields << tsvField(russianText(row.value(c)));
        lines << fields.join(QLatin1Char('\t'));
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QByteArray csv(const QList<Table> &tables, Dialect dialect)
{
    const bool ru = dialect == Dialect::ExcelRu;
    const QChar separator = ru ? QLatin1Char(';') : QLatin1Char(',');
    QString text;
    for (const Table &table : tables) {
        if (&table != &tables.constFirst())
            text += QLatin1String("\r\n");
        QStringList header;
        for (const QString &name : table.columns)
            header << CsvWriter::field(name, separator);
        text += header.join(separator) + QLatin1String("\r\n");
        for (const QVariantList &row : table.rows) {
            QStringList fields;
            for (int c = 0; c < table.columns.size(); ++c) {
                const QVariant v = row.value(c);
                fields << CsvWriter::field(ru ? russianText(v) : CsvWriter::value(v), separator);
            }
            text += fields.join(separator) + QLatin1String("\r\n");
        }
    }
    QByteArray bytes = ru ? QByteArray("\xEF\xBB\xBF") : QByteArray();
    return bytes + text.toUtf8();
}

QList<QPair<QString, QString>> parameters(const ReportChoices &c, const QString &company, bool reportKind)
{
    const auto orAll = [](const QString &text) { return text.isEmpty() ? QStringLiteral("все") : text; };
    QList<QPair<QString, QString>> lines;
    lines << qMakePair(QStringLiteral("Период"), DayNumber::text(c.firstDay) + QStringLiteral(" – ")
                                                    + DayNumber::text(c.lastDay));
    lines << qMakePair(QStringLiteral("Конец дня"), c.endOfDay ? QStringLiteral("да") : QStringLiteral("нет"));
    if (reportKind) {
        lines << qMakePair(QStringLiteral("Тип отчета"), c.kind == ReportChoices::DayByDay ? QStringLiteral("По дням")
                                                                                            : QStringLiteral("Суточные"));
        lines << qMakePair(QStringLiteral("Подсчёт"), c.callCount ? QStringLiteral("по звонкам")
                                                                   : QStringLiteral("по длительности"));
    }
    lines << qMakePair(QStringLiteral("Компания"), company);
    lines << qMakePair(QStringLiteral("Транк"), orAll(c.trunk));
    lines << qMakePair(QStringLiteral("Роутинг"), orAll(c.route));
    lines << qMakePair(QStringLiteral("Номер звонящего"), orAll(c.calling));
    lines << qMakePair(QStringLiteral("Номер телефона"), orAll(c.called));
    static const char *const days[] = {"Понедельник", "Вторник", "Среда", "Четверг",
                                       "Пятница",     "Суббота", "Воскресенье"};
    QStringList excluded;
    for (int i = 0; i < 7; ++i) {
        if (c.excluded[size_t(i)])
            excluded << QString::fromUtf8(days[i]);
    }
    lines << qMakePair(QStringLiteral("Исключённые дни недели"),
                       excluded.isEmpty() ? QStringLiteral("нет") : excluded.join(QStringLiteral(", ")));
    return lines;
}

std::optional<Dialect> dialectNamed(const QString &name)
{
    if (name == QLatin1String("rfc"))
        return Dialect::Rfc;
    if (name == QLatin1String("excel-ru"))
        return Dialect::ExcelRu;
    return std::nullopt;
}

} // namespace TableExport
