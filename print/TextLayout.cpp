// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/TextLayout.h"

#include "print/FontSubstitutes.h"

#include <cmath>

namespace TextLayout {

// Sizes template fonts and breaks lines by measuring with them. Metrics measures with the very
// font that font returns, whose pixels are 1/Scale unit, so wrap scales its width limit the same
// way before comparing.
double fontHeight(const TemplateFont &f)
{
    return f.points * TemplateUnits::PerPoint;
}

QFont font(const TemplateFont &f)
{
    QFont q(resolvedFontFamily(f.family));
    q.setPixelSize(qMax(1, int(std::lround(fontHeight(f) * Scale))));
    q.setBold(f.bold);
    q.setItalic(f.italic);
    // Kerning and hinting would make widths depend on letter pairs and the pixel grid.
    q.setKerning(false);
    q.setHintingPreference(QFont::PreferNoHinting);
    return q;
}

Metrics::Metrics(const TemplateFont &f) : m_fm(font(f))
{
}

QStringList Metrics::wrap(const QString &line, double maxWidth) const
{
    const QFontMetricsF &fm = m_fm;
    const double limit = maxWidth * Scale;
    QStringList out;
    if (fm.horizontalAdvance(line) <= limit)
        return {line};

    // Words with the blanks before them.
    QStringList words;
    // "a  bc d" is cut into "a", "  bc" and " d", so joining the words restores the line.
    int i = 0;
    while (i < line.size()) {
        int j = i;
        while (j < line.size() && line.at(j) == QLatin1Char(' '))
            ++j;
        while (j < line.size() && line.at(j) != QLatin1Char(' '))
            ++j;
        words << line.mid(i, j - i);
        i = j;
    }
    QString current;
    for (QString word : words) {
        if (!current.isEmpty() && fm.horizontalAdvance(current + word) > limit) {
            out << current;
            current.clear();
            // Blanks at a break are dropped, so a continuation does not start indented.
            word = word.trimmed();
        }
        current += word;
        // At least one character is taken per round, so this ends even when a single one exceeds
        // the limit.
        while (fm.horizontalAdvance(current) > limit && current.size() > 1) {
            int n = int(current.size()) - 1;
            while (n > 1 && fm.horizontalAdvance(current.left(n)) > limit)
                --n;
            out << current.left(n);
            current = current.mid(n);
        }
    }
    if (!current.isEmpty() || out.isEmpty())
        out << current;
    return out;
}

} // namespace TextLayout
