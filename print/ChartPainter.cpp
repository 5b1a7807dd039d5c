// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/ChartPainter.h"

#include "print/ScriptValue.h"
#include "print/TextLayout.h"
#include "report/ChartScale.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

QColor ChartPainter::seriesColour(int index)
{
    static const QColor colours[] = {
        QColor(255, 0, 0), QColor(0, 128, 0), QColor(255, 255, 0), QColor(0, 0, 255),
        QColor(255, 0, 255), QColor(128, 128, 128), QColor(0, 255, 255), QColor(128, 0, 0),
    };
    const int n = int(sizeof(colours) / sizeof(colours[0]));
    return colours[((index % n) + n) % n];
}

static QString tickText(double v, double step)
{
    // Enough decimals for the step, none for whole steps.
    int decimals = 0;
    while (decimals < 6 && std::fabs(step * std::pow(10.0, decimals) - std::round(step * std::pow(10.0, decimals))) > 1e-6)
        ++decimals;
    return ScriptValue::fixed(v, decimals);
}

void ChartPainter::paint(QPainter *p, const QRectF &rect, double unit, const QColor &background,
                         const ChartSettings &settings, const ChartData &data)
{
    p->save();
    p->setClipRect(rect);
    p->fillRect(rect, background);
    if (data.backgroundOnly || data.series.isEmpty()) {
        p->restore();
        return;
    }

    TemplateFont labelFont;
    labelFont.family = QStringLiteral("Arial");
    labelFont.points = 8;
    QFont font = TextLayout::font(labelFont);
    font.setPixelSize(qMax(1, int(std::lround(TextLayout::fontHeight(labelFont) * unit))));
    p->setFont(font);
    const QFontMetricsF fm(font);
    const double pad = 6 * unit;
    const double textH = fm.height();

    QRectF plot = rect.adjusted(pad, pad, -pad, -pad);

    // Legend on the right, as tall as its entries.
    if (settings.legend) {
        double titleW = 0;
        for (const QString &t : data.titles)
            titleW = std::max(titleW, fm.horizontalAdvance(t));
        const double sample = 14 * unit;
        const double w = 4 * unit + sample + 4 * unit + titleW + 4 * unit;
        const double h = data.titles.size() * (textH + 2 * unit) + 4 * unit;
        QRectF box(rect.right() - pad - w, rect.center().y() - h / 2, w, h);
        p->setPen(QPen(Qt::black, 0.5 * unit));
        p->setBrush(Qt::white);
        p->drawRect(box);
        for (int k = 0; k < data.titles.size(); ++k) {
            const double y = box.top() + 2 * unit + k * (textH + 2 * unit);
            p->setPen(QPen(seriesColour(k), 2 * unit));
            p->drawLine(QPointF(box.left() + 4 * unit, y + textH / 2), QPointF(box.left() + 4 * unit + sample, y + textH / 2));
            p->setPen(Qt::black);
            p->drawText(QRectF(box.left() + 8 * unit + sample, y, titleW + unit, textH),
                        Qt::AlignLeft | Qt::AlignVCenter, data.titles.at(k));
        }
        plot.setRight(box.left() - pad);
    }

    int points = 0;
    double low = 0;
    double high = 0;
    bool first = true;
    for (const QVector<double> &s : data.series) {
        points = std::max(points, int(s.size()));
        for (double v : s) {
            low = first ? v : std::min(low, v);
            high = first ? v : std::max(high, v);
            first = false;
        }
    }
    // As many ticks as fit two and a half lines apart; a value within a billionth of a
    // step past a tick stays on it.
    const ChartScale::Ticks ys = ChartScale::ticks(
        low, high, ChartScale::Rules{std::max(2, int(plot.height() / (textH * 2.5))) - 1, 0.0, 1e-9});
    const double xLast = std::max(1, points - 1);

    if (settings.axes) {
        double labelW = 0;
        for (double v = ys.first; v <= ys.last + ys.step / 2; v += ys.step)
            labelW = std::max(labelW, fm.horizontalAdvance(tickText(v, ys.step)));
        plot.setLeft(plot.left() + labelW + 4 * unit);
        plot.setBottom(plot.bottom() - textH - 4 * unit);
    }
    if (plot.width() <= 0 || plot.height() <= 0) {
        p->restore();
        return;
    }
    auto mapX = [&](double x) { return plot.left() + x / xLast * plot.width(); };
    auto mapY = [&](double y) { return plot.bottom() - (y - ys.first) / (ys.last - ys.first) * plot.height(); };

    if (settings.axes) {
        QPen grid(QColor(160, 160, 160), 0.4 * unit, Qt::DotLine);
        for (double v = ys.first; v <= ys.last + ys.step / 2; v += ys.step) {
            const double y = mapY(v);
            p->setPen(grid);
            p->drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
            p->setPen(Qt::black);
            p->drawText(QRectF(rect.left(), y - textH / 2, plot.left() - rect.left() - 3 * unit, textH),
                        Qt::AlignRight | Qt::AlignVCenter, tickText(v, ys.step));
        }
        // Bottom axis: positions 0, 1, 2, ... with a step that keeps the labels apart.
        const double labelW = fm.horizontalAdvance(QString::number(points)) + 4 * unit;
        const int maxLabels = std::max(1, int(plot.width() / labelW));
        // Whole steps, at most 5e8 (more points than any chart holds).
        const int step = int(std::min(5e8, std::max(1.0, ChartScale::niceStep(xLast / maxLabels))));
        for (int x = 0; x <= int(xLast); x += step) {
            const double px = mapX(x);
            p->setPen(QPen(Qt::black, 0.5 * unit));
            p->drawLine(QPointF(px, plot.bottom()), QPointF(px, plot.bottom() + 2 * unit));
            p->drawText(QRectF(px - labelW, plot.bottom() + 2 * unit, 2 * labelW, textH), Qt::AlignHCenter | Qt::AlignTop,
                        QString::number(x));
        }
        p->setPen(QPen(Qt::black, 0.7 * unit));
        p->drawLine(plot.bottomLeft(), plot.topLeft());
        p->drawLine(plot.bottomLeft(), plot.bottomRight());
    }

    p->setClipRect(plot.adjusted(-2 * unit, -2 * unit, 2 * unit, 2 * unit));
    p->setBrush(Qt::NoBrush);
    for (int k = 0; k < data.series.size(); ++k) {
        const QVector<double> &s = data.series.at(k);
        const QColor c = seriesColour(k);
        QPainterPath path;
        for (int x = 0; x < s.size(); ++x) {
            const QPointF pt(mapX(x), mapY(s.at(x)));
            if (x == 0)
                path.moveTo(pt);
            else
                path.lineTo(pt);
        }
        p->setPen(QPen(c, 1.2 * unit));
        p->drawPath(path);
        if (settings.pointMarks || s.size() == 1) {
            p->setPen(QPen(Qt::black, 0.3 * unit));
            p->setBrush(c);
            for (int x = 0; x < s.size(); ++x)
                p->drawRect(QRectF(mapX(x) - 1.5 * unit, mapY(s.at(x)) - 1.5 * unit, 3 * unit, 3 * unit));
            p->setBrush(Qt::NoBrush);
        }
    }
    p->restore();
}
