// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/DocumentPainter.h"

#include "print/ChartPainter.h"
#include "print/Overloaded.h"
#include "print/TextLayout.h"

#include <QPainter>

// Draws one laid-out page by visiting its items in their stored order, so a later item covers an
// earlier one. Text and lines are drawn here and charts are handed to ChartPainter, each from a
// rectangle scaled the same way first. The painter's state is saved at the start and restored at
// the end, so the next page starts from the caller's transform.
void DocumentPainter::paintPage(QPainter *painter, const PreparedPage &page, double devicePerUnit)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);
    // Work in 1/Scale unit so that fonts sized in pixels keep the layout's measurements.
    const double k = TextLayout::Scale;
    // The two factors cancel: a box 10 units wide is passed as 10 * k and lands 10 * devicePerUnit
    // wide.
    painter->scale(devicePerUnit / k, devicePerUnit / k);
    auto scaled = [k](const QRectF &r) { return QRectF(r.x() * k, r.y() * k, r.width() * k, r.height() * k); };
    const auto draw = Overloaded{
        [&](const PreparedText &text) {
            painter->setFont(TextLayout::font(text.font));
            painter->setPen(text.colour);
            painter->drawText(scaled(text.rect), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip,
                              text.text);
        },
        [&](const PreparedChart &chart) {
            ChartPainter::paint(painter, scaled(chart.rect), k, chart.colour, chart.settings, chart.chart);
        },
        [&](const PreparedLine &line) {
            // The pen width needs the same k as the rectangle, or the line would be k times too
            // thin.
            painter->setPen(QPen(line.colour, line.lineWidth * k));
            painter->drawLine(scaled(line.rect).topLeft(), scaled(line.rect).bottomRight());
        },
    };
    for (const PreparedItem &item : page.items)
        std::visit(draw, item);
    painter->restore();
}
