// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/gui/ChartView.h"

#include <QPainter>

ChartView::ChartView(QWidget *parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Qt then clears nothing before paintEvent(), so the painter has to fill the whole rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ChartView::setPicture(const ChartPicture &picture)
{
    m_picture = picture;
    // Only schedules the paint, so layout() still describes the previous picture until
    // paintEvent() runs.
    update();
}

void ChartView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    m_layout = ChartPainter::draw(&painter, QRectF(rect()), 1.0, m_picture);
}
