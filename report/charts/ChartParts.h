// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "report/ChartScale.h"

#include <QList>
#include <QPointF>
#include <QString>

class QChart;
class QChartView;
class QFont;
class QLineSeries;
class QWidget;
struct TrafficResult;

// The charts (report/charts/) are the one part of the window on Qt Charts; the window
// reaches them only through these.

// The chart of the result rows in the window's chart panel.
class ResultChartScene
{
public:
    virtual ~ResultChartScene() = default;

    virtual QChartView *chartView() const = 0;
    virtual QWidget *viewWidget() const = 0;
    virtual QChart *chart() const = 0;
    virtual QLineSeries *series(int index) const = 0;
    virtual QList<QPointF> points(int index) const = 0;
    virtual QString bottomAxisTitle() const = 0;
    // The bottom axis for dates or for hours.
    virtual void useBottomAxis(bool dates) = 0;
    // The lines drawn, and the axes fitted to them; empty lines keep the axes' ranges.
    virtual void setLines(const ChartScale::Lines &lines) = 0;
    // The legend and the margins laid out for the chart's size now.
    virtual void layoutChart() = 0;
};

struct ChartParts
{
    // The scene with its view a child of owner (shown with it, or by a show() of its own
    // when owner is visible), the bottom axis for dates or hours, no lines yet.
    ResultChartScene *(*resultScene)(QWidget *owner, const QFont &titleFont, bool dates);
    // The traffic analysis's chart: an empty view, and the figures drawn in one.
    QWidget *(*trafficView)(QWidget *parent);
    QChartView *(*asChartView)(QWidget *view);
    void (*showTraffic)(QWidget *view, const QString &title, const TrafficResult &now, const TrafficResult *before);
};

// The charts' functions (report/charts/ChartsDrawn.cpp), which only that library, on Qt
// Charts, defines.
const ChartParts *chartParts();
