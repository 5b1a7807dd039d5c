// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "print/ChartData.h"
#include "print/ReportTemplate.h"
#include "report/ChartScale.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QVector>

#include <functional>

class QFontMetricsF;
class QPainter;

// One label on an axis, at its value.
struct ChartTick
{
    double value = 0;
    QString text;
};

// A line through its points, in ascending X. A lone point cannot make a line and is drawn
// as a mark.
struct ChartLine
{
    QString name;
    QVector<QPointF> points;
    QColor colour = Qt::black;
    double width = 1.2; // in units
    Qt::PenStyle style = Qt::SolidLine;
    bool marks = false; // a mark on every point
    double markSize = 3; // a mark's side, in units
};

// A shaded stretch of X over the whole height of the plot.
struct ChartBand
{
    QString name;
    double from = 0;
    double to = 0;
    QColor fill;
    QColor border;
};

// A level across the whole width of the plot.
struct ChartLimit
{
    QString name;
    double value = 0;
    QColor colour = Qt::black;
    double width = 1.5; // in units
    Qt::PenStyle style = Qt::DashDotLine;
};

// What a chart shows and how: the printed chart objects and the window's charts alike.
struct ChartPicture
{
    enum class Legend { None, Right, Bottom };

    QString title;
    QColor titleColour = Qt::black;
    QBrush background = QBrush(Qt::white);
    QColor plotBackground = Qt::transparent;
    QString xTitle;
    QString yTitle;
    Legend legend = Legend::Right;
    bool axes = true;
    bool verticalGrid = false; // a grid line at every X label as well as at every Y one
    double fontPoints = 8;

    double xMin = 0;
    double xMax = 1;
    // The Y ticks for a plot this tall with labels this tall (painter coordinates).
    std::function<ChartScale::Ticks(double plotHeight, double textHeight)> yTicks;
    std::function<QString(double value, double step)> yText;
    // The X labels for a plot this wide; fm measures the labels' font, unit as for draw().
    std::function<QVector<ChartTick>(double plotWidth, const QFontMetricsF &fm, double unit)> xTicks;

    QVector<ChartBand> bands;
    QVector<ChartLimit> limits;
    QVector<ChartLine> lines;
};

// Where a picture was drawn: the plot's rectangle and its ranges, and the labels drawn.
struct ChartLayout
{
    bool drawn = false;
    QRectF plot;
    double xMin = 0;
    double xMax = 1;
    ChartScale::Ticks y;
    QVector<ChartTick> xTicks;
    QRectF legend;
    QFont font; // the labels'

    // A value's place in the painter's coordinates.
    QPointF map(const QPointF &value) const;
};

// Draws charts as vector graphics: flat lines, bands and levels with legend and axes.
class ChartPainter
{
public:
    // rect in the painter's coordinates; unit is the length of one template unit there
    // (fonts and pens scale with it).
    static ChartLayout draw(QPainter *painter, const QRectF &rect, double unit, const ChartPicture &picture);

    // A chart object of a template: its series at positions 0, 1, 2 … in the default
    // colours, on its background colour.
    static void paint(QPainter *painter, const QRectF &rect, double unit, const QColor &background,
                      const ChartSettings &settings, const ChartData &data);
    static ChartPicture picture(const QColor &background, const ChartSettings &settings, const ChartData &data);

    // The default series colours, in order of creation: red, green, yellow, then more.
    static QColor seriesColour(int index);
};
