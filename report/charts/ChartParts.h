// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "report/ChartScale.h"

#include <QDate>
#include <QList>
#include <QPointF>
#include <QString>
#include <QVector>

#include <optional>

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

// What the forecast's chart draws: one group's measured months, its fitted line run on past
// them, and the traffic its channels carry at the loss target.
struct ForecastChart
{
    QString title;
    QDate firstMonth;                 // the first measured month's first day
    QVector<double> measured;         // busy-hour erlangs, one per month from firstMonth
    double slope = 0;                 // the fitted line: intercept + slope × month index
    double intercept = 0;
    int projected = 0;                // months the line runs on after the measured ones
    std::optional<double> limit;      // erlangs; none without channels
    QString limitName;                // the limit's legend entry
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
    // The capacity forecast's chart: an empty view, and a forecast drawn in one.
    QWidget *(*forecastView)(QWidget *parent);
    void (*showForecast)(QWidget *view, const ForecastChart &chart);
};

// The charts' functions (report/charts/ChartsDrawn.cpp), which only that library, on Qt
// Charts, defines.
const ChartParts *chartParts();
