// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "print/ReportTemplate.h"

#include <QFont>
#include <QFontMetricsF>
#include <QStringList>

// Text measurement shared by the layout and the renderers, so that both see the same
// widths: fonts are set in pixels of 1/Scale unit, independent of any device.
namespace TextLayout {

constexpr double Scale = 100.0;

// The font's size in units.
double fontHeight(const TemplateFont &font);
// The font sized for a painter whose coordinates are 1/Scale unit.
QFont font(const TemplateFont &font);

// One font's measurements, made once: making the font and its metrics costs more than
// measuring a line with them.
class Metrics
{
public:
    explicit Metrics(const TemplateFont &font);
    // Breaks a line at blanks so that each piece fits maxWidth units; a word wider than
    // that is broken between characters. Leading blanks of the line are kept.
    QStringList wrap(const QString &line, double maxWidth) const;
    // The line's width in units.
    double width(const QString &line) const { return m_fm.horizontalAdvance(line) / Scale; }

private:
    QFontMetricsF m_fm;
};

} // namespace TextLayout
