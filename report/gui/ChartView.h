// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "print/ChartPainter.h"

#include <QWidget>

// A chart drawn by the chart painter, one screen pixel to the template unit; it takes no
// input.
class ChartView : public QWidget
{
public:
    explicit ChartView(QWidget *parent = nullptr);

    void setPicture(const ChartPicture &picture);
    const ChartPicture &picture() const { return m_picture; }
    // Where the last paint put the plot; not drawn before the first paint.
    const ChartLayout &layout() const { return m_layout; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ChartPicture m_picture;
    ChartLayout m_layout;
};
