// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <utility>

// The XML parts of an XLSX file, read with unzip as another program would open them.

// One part (such as "xl/worksheets/sheet1.xml") of the workbook at `path`; empty when it
// is not there or unzip failed.
inline QByteArray xlsxPart(const QString &path, const QString &part)
{
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), path, part});
    if (!unzip.waitForFinished(30000) || unzip.exitStatus() != QProcess::NormalExit || unzip.exitCode() != 0)
        return QByteArray();
    return unzip.readAllStandardOutput();
}

// The shared strings in their order: a cell of t="s" holds an index into them.
inline QStringList xlsxSharedStrings(const QString &path)
{
    const QString xml = QString::fromUtf8(xlsxPart(path, QStringLiteral("xl/sharedStrings.xml")));
    QStringList strings;
    static const QRegularExpression si(QStringLiteral("<si><t[^>]*>([^<]*)</t></si>"));
    for (const QRegularExpressionMatch &m : si.globalMatch(xml)) {
        QString s = m.captured(1);
        s.replace(QLatin1String("&lt;"), QLatin1String("<")).replace(QLatin1String("&gt;"), QLatin1String(">"))
            .replace(QLatin1String("&quot;"), QLatin1String("\"")).replace(QLatin1String("&amp;"), QLatin1String("&"));
        strings << s;
    }
    return strings;
}

// A cell of a sheet as the file holds it.
struct XlsxCell
{
    QString type;  // "s" a shared string, "" a number (a date is a number with a date style)
    QString style; // the s attribute: the index of its format in styles.xml, "" for none
    QString value; // the number, or the shared string's text
};

// The cell at `ref` ("A2") of sheet number `sheet` (1 the first); type "missing" when the
// sheet has no such cell.
inline XlsxCell xlsxCell(const QString &path, int sheet, const QString &ref)
{
    const QString xml = QString::fromUtf8(
        xlsxPart(path, QStringLiteral("xl/worksheets/sheet%1.xml").arg(sheet)));
    const QRegularExpression c(QStringLiteral("<c r=\"%1\"([^>]*)>(?:<f>[^<]*</f>)?<v>([^<]*)</v></c>")
                                   .arg(QRegularExpression::escape(ref)));
    const QRegularExpressionMatch m = c.match(xml);
    if (!m.hasMatch())
        return XlsxCell{QStringLiteral("missing"), QString(), QString()};
    const QString attributes = m.captured(1);
    const auto attribute = [&](const char *name) {
        const QRegularExpression a(QStringLiteral(" %1=\"([^\"]*)\"").arg(QLatin1String(name)));
        return a.match(attributes).captured(1);
    };
    XlsxCell cell{attribute("t"), attribute("s"), m.captured(2)};
    if (cell.type == QLatin1String("s"))
        cell.value = xlsxSharedStrings(path).value(cell.value.toInt());
    return cell;
}

// The number format code of cell style `style` (an index into cellXfs), or "" for none.
inline QString xlsxNumberFormat(const QString &path, const QString &style)
{
    const QString xml = QString::fromUtf8(xlsxPart(path, QStringLiteral("xl/styles.xml")));
    const int xfs = xml.indexOf(QLatin1String("<cellXfs"));
    static const QRegularExpression xf(QStringLiteral("<xf [^>]*numFmtId=\"(\\d+)\"[^>]*fontId=\"(\\d+)\""));
    QStringList ids;
    for (const QRegularExpressionMatch &m : xf.globalMatch(xml, xfs < 0 ? 0 : xfs))
        ids << m.captured(1);
    const QString id = ids.value(style.toInt());
    if (id.isEmpty() || id == QLatin1String("0"))
        return QString();
    const QRegularExpression fmt(QStringLiteral("<numFmt numFmtId=\"%1\" formatCode=\"([^\"]*)\"").arg(id));
    return fmt.match(xml).captured(1);
}

// Whether cell style `style` uses a bold font.
inline bool xlsxBold(const QString &path, const QString &style)
{
    const QString xml = QString::fromUtf8(xlsxPart(path, QStringLiteral("xl/styles.xml")));
    const int xfs = xml.indexOf(QLatin1String("<cellXfs"));
    static const QRegularExpression xf(QStringLiteral("<xf [^>]*fontId=\"(\\d+)\""));
    QStringList fonts;
    for (const QRegularExpressionMatch &m : xf.globalMatch(xml, xfs < 0 ? 0 : xfs))
        fonts << m.captured(1);
    const int fontId = fonts.value(style.toInt()).toInt();
    static const QRegularExpression font(QStringLiteral("<font>(.*?)</font>"),
                                         QRegularExpression::DotMatchesEverythingOption);
    QStringList list;
    for (const QRegularExpressionMatch &m : font.globalMatch(xml))
        list << m.captured(1);
    return list.value(fontId).contains(QLatin1String("<b/>"));
}

// The sheets' names in the workbook's order.
inline QStringList xlsxSheetNames(const QString &path)
{
    const QString xml = QString::fromUtf8(xlsxPart(path, QStringLiteral("xl/workbook.xml")));
    QStringList names;
    static const QRegularExpression sheet(QStringLiteral("<sheet name=\"([^\"]*)\""));
    for (const QRegularExpressionMatch &m : sheet.globalMatch(xml))
        names << m.captured(1);
    return names;
}

// The numbers sheet number `sheet` holds in its XML, each beside where it stands ("B2",
// "width of columns 1-1", "left margin"): the values of the cells that are not shared
// strings, the columns' widths and the page margins, as written.
inline QList<std::pair<QString, QString>> xlsxSheetNumbers(const QString &path, int sheet)
{
    const QString xml = QString::fromUtf8(xlsxPart(path, QStringLiteral("xl/worksheets/sheet%1.xml").arg(sheet)));
    QList<std::pair<QString, QString>> numbers;
    static const QRegularExpression cell(QStringLiteral("<c r=\"([A-Z]+[0-9]+)\"([^>]*)>(?:<f>[^<]*</f>)?<v>([^<]*)</v>"));
    for (const QRegularExpressionMatch &m : cell.globalMatch(xml)) {
        if (!m.captured(2).contains(QLatin1String(" t=\"")))
            numbers.append({m.captured(1), m.captured(3)});
    }
    static const QRegularExpression col(QStringLiteral("<col min=\"([^\"]*)\" max=\"([^\"]*)\" width=\"([^\"]*)\""));
    for (const QRegularExpressionMatch &m : col.globalMatch(xml))
        numbers.append({QStringLiteral("width of columns %1-%2").arg(m.captured(1), m.captured(2)), m.captured(3)});
    static const QRegularExpression margins(QStringLiteral("<pageMargins ([^/]*)/>"));
    static const QRegularExpression margin(QStringLiteral("(\\w+)=\"([^\"]*)\""));
    for (const QRegularExpressionMatch &m : margin.globalMatch(margins.match(xml).captured(1)))
        numbers.append({m.captured(1) + QStringLiteral(" margin"), m.captured(2)});
    return numbers;
}

// Those of xlsxSheetNumbers() that a spreadsheet cannot read as numbers (OOXML has them in
// the C form: "0.19", never "0,19"), as "where: text"; empty when all of them read. Also
// says when the sheet has no column widths or no margins, which the check needs.
inline QStringList xlsxUnreadableNumbers(const QString &path, int sheet)
{
    const QList<std::pair<QString, QString>> numbers = xlsxSheetNumbers(path, sheet);
    QStringList bad;
    bool widths = false;
    bool margins = false;
    static const QRegularExpression form(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?([eE][-+]?[0-9]+)?$"));
    for (const auto &[where, text] : numbers) {
        widths = widths || where.startsWith(QLatin1String("width"));
        margins = margins || where.endsWith(QLatin1String("margin"));
        if (!form.match(text).hasMatch())
            bad << where + QStringLiteral(": ") + text;
    }
    if (!widths)
        bad << QStringLiteral("no column widths");
    if (!margins)
        bad << QStringLiteral("no page margins");
    return bad;
}
