// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "print/ChartData.h"
#include "print/ReportTemplate.h"

#include <QColor>
#include <QRectF>
#include <QVector>

class QPainter;

// Draws a chart object as vector graphics: a flat line chart with legend and axes.
class ChartPainter
{
public:
    // rect in the painter's coordinates; unit is the length of one template unit there
    // (fonts and pens scale with it).
    static void paint(QPainter *painter, const QRectF &rect, double unit, const QColor &background,
                      const ChartSettings &settings, const ChartData &data);

    // The default series colours, in order of creation: red, green, yellow, then more.
    static QColor seriesColour(int index);
};
