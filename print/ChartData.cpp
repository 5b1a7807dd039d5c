// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/ChartData.h"

#include "print/ScriptValue.h"

#include <QRegularExpression>

#include <cmath>

// Reads a chart's series out of text lines: fromLines() splits the title line and one line per
// title with pieces(), and readNumber() turns each value piece into a number. Lines that do not
// fit together leave the chart as background only, while an unreadable piece merely counts as 0.
QStringList ChartData::pieces(const QString &line)
{
    QStringList out = line.split(QLatin1Char(';'));
    // "a;b;" splits into a, b and an empty tail, which is no piece.
    out.removeLast();
    // An empty line gives one empty piece here, so a blank line of values reads as a single 0.
    if (!line.endsWith(QLatin1Char(';')))
        out.append(line.section(QLatin1Char(';'), -1));
    return out;
}

double ChartData::readNumber(const QString &piece)
{
    // In "-1 234,5 kg" the span is "1 234,5" with a minus right before it, which gives -1234.5.
    int first = -1;
    int last = -1;
    for (int i = 0; i < piece.size(); ++i) {
        if (piece.at(i).isDigit() && piece.at(i).unicode() < 128) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    if (first < 0)
        return 0.0;
    const bool negative = first > 0 && piece.at(first - 1) == QLatin1Char('-');
    QString s = piece.mid(first, last - first + 1);
    const QLocale locale = ScriptValue::locale();
    s.remove(locale.groupSeparator());
    // The Russian group separator is a no-break space; people type an ordinary one.
    s.remove(QLatin1Char(' '));
    s.remove(QChar(0x00a0));
    s.remove(QChar(0x202f));
    // Digits with at most one comma between them may be left; "1-2" gives 0.
    static const QRegularExpression number(QStringLiteral("^[0-9]+(,[0-9]+)?$"));
    if (!number.match(s).hasMatch())
        return 0.0;
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = s.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return 0.0;
    return negative ? -v : v;
}

ChartData ChartData::fromLines(const QStringList &lines)
{
    ChartData data;
    if (lines.size() < 2 || lines.at(0).isEmpty() || lines.at(1).isEmpty())
        return data;
    const QStringList titles = pieces(lines.at(0));
    // One line for each title and no more: three titles need exactly four lines.
    if (lines.size() != titles.size() + 1)
        return data;
    data.backgroundOnly = false;
    data.titles = titles;
    for (int k = 0; k < titles.size(); ++k) {
        QVector<double> values;
        for (const QString &p : pieces(lines.at(k + 1)))
            values.append(readNumber(p));
        data.series.append(values);
    }
    return data;
}
