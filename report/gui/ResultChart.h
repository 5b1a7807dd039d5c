// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "print/ChartPainter.h"
#include "report/ChartScale.h"

#include <QFrame>
#include <QList>
#include <QPointF>
#include <QPointer>
#include <QString>

class ChartView;
class QLabel;
class QStatusBar;
class QVBoxLayout;
class ResultQuery;

// The chart panel at the bottom of the main window: incoming, outgoing and total load
// of the result rows over hours or days, with the window's status bar along its bottom.
// It follows the result query by itself: it reads all rows once when the query opens
// and empties when it closes; moving the query's current row does nothing here.
class ResultChart : public QFrame
{
    Q_OBJECT
public:
    enum SeriesIndex { In = 0, Out = 1, Total = 2 };

    explicit ResultChart(QWidget *parent = nullptr);
    ~ResultChart() override;

    void setQuery(ResultQuery *query);

    // X from column "hon", plain numbers; bottom axis "Часы".
    void switchToHours();
    // X from column "CDate", dates; bottom axis "Дни", labelled "dd.MM.yyyy" on whole days
    // (see DateAxisTicks). The state at start.
    void switchToDays();

    bool xIsDate() const { return m_xIsDate; }
    QString xColumn() const { return m_xColumn; }
    QString bottomAxisTitle() const;

    // The points of a series as drawn, in order. X is the hour for hours and the day
    // number (days since 30.12.1899, a fraction for a time of day) for dates; the series
    // and the bottom axis hold the same numbers.
    QList<QPointF> points(int series) const;
    // What the chart draws, and where its last paint put it.
    const ChartPicture &picture() const;
    const ChartLayout &chartLayout() const;
    ChartView *chartView() const { return m_view; }

    QStatusBar *statusBar() const { return m_status; }
    // Panels 0 (200 px, hints and progress) and 1 (the rest); other numbers are ignored.
    void setPanelText(int panel, const QString &text);
    QString panelText(int panel) const;
    // Paints the status bar now, for texts shown while the event loop is blocked.
    void repaintStatus();

private:
    void reload();
    void useBottomAxis(bool dates);

    QPointer<ResultQuery> m_query;
    QString m_xColumn;
    bool m_xIsDate = true;
    // The axes' ranges, kept while the chart has no point: the days' and the hours' each.
    QPointF m_days;
    QPointF m_hours{0, 23};
    ChartScale::Ticks m_y;

    ChartView *m_view = nullptr;
    QVBoxLayout *m_layout = nullptr;
    QStatusBar *m_status = nullptr;
    QLabel *m_panels[2] = {};
};
