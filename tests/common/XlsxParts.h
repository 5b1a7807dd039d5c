// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <utility>

#ifdef Q_OS_WIN
#include <QFile>
#include <QtEndian>

#include <zlib.h>
#endif

// The XML parts of an XLSX file, read with unzip as another program would open them; on
// Windows, which has no unzip, by the reader below over zlib.

#ifdef Q_OS_WIN
// One member of the ZIP file `zip` by its central directory: stored or deflated, as
// OOXML allows; empty when it is not there or does not read.
inline QByteArray zipMember(const QByteArray &zip, const QString &name)
{
    const auto u16 = [&](qsizetype at) { return at + 2 <= zip.size() ? qFromLittleEndian<quint16>(zip.constData() + at) : 0u; };
    const auto u32 = [&](qsizetype at) { return at + 4 <= zip.size() ? qFromLittleEndian<quint32>(zip.constData() + at) : 0u; };
    // The end of the central directory: its 22 bytes, then a comment of up to 64 KiB.
    qsizetype end = zip.size() - 22;
    while (end >= 0 && end >= zip.size() - 22 - 0xFFFF && u32(end) != 0x06054b50u)
        --end;
    if (end < 0 || u32(end) != 0x06054b50u)
        return QByteArray();
    qsizetype at = u32(end + 16);
    const QByteArray wanted = name.toUtf8();
    for (quint16 i = 0, entries = u16(end + 10); i < entries && u32(at) == 0x02014b50u; ++i) {
        const quint16 method = u16(at + 10);
        const quint32 packed = u32(at + 20), size = u32(at + 24);
        const quint16 nameLength = u16(at + 28);
        const qsizetype local = u32(at + 42);
        if (zip.mid(at + 46, nameLength) != wanted) {
            at += 46 + nameLength + u16(at + 30) + u16(at + 32);
            continue;
        }
        if (u32(local) != 0x04034b50u)
            return QByteArray();
        const QByteArray data = zip.mid(local + 30 + u16(local + 26) + u16(local + 28), packed);
        if (data.size() != qsizetype(packed))
            return QByteArray();
        if (method == 0)
            return data;
        if (method != 8)
            return QByteArray();
        QByteArray out(qsizetype(size), Qt::Uninitialized);
        z_stream z{};
        if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
            return QByteArray();
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
        z.avail_in = uInt(data.size());
        z.next_out = reinterpret_cast<Bytef *>(out.data());
        z.avail_out = uInt(out.size());
        const int status = inflate(&z, Z_FINISH);
        const bool whole = status == Z_STREAM_END && z.total_out == size;
        inflateEnd(&z);
        return whole ? out : QByteArray();
    }
    return QByteArray();
}
#endif

// One part (such as "xl/worksheets/sheet1.xml") of the workbook at `path`; empty when it
// is not there or unzip failed.
inline QByteArray xlsxPart(const QString &path, const QString &part)
{
#ifdef Q_OS_WIN
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return zipMember(f.readAll(), part);
#else
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), path, part});
    if (!unzip.waitForFinished(30000) || unzip.exitStatus() != QProcess::NormalExit || unzip.exitCode() != 0)
        return QByteArray();
    return unzip.readAllStandardOutput();
#endif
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
