#include "print/DocumentPainter.h"

#include "print/ChartPainter.h"
#include "print/TextLayout.h"

#include <QPainter>

void DocumentPainter::paintPage(QPainter *painter, const PreparedPage &page, double devicePerUnit)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);
    // Work in 1/Scale unit so that fonts sized in pixels keep the layout's measurements.
    const double k = TextLayout::Scale;
    painter->scale(devicePerUnit / k, devicePerUnit / k);
    auto scaled = [k](const QRectF &r) { return QRectF(r.x() * k, r.y() * k, r.width() * k, r.height() * k); };
    for (const PreparedItem &item : page.items) {
        switch (item.kind) {
        case PreparedItem::Text:
            painter->setFont(TextLayout::font(item.font));
            painter->setPen(item.colour);
            painter->drawText(scaled(item.rect), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip,
                              item.text);
            break;
        case PreparedItem::Chart:
            ChartPainter::paint(painter, scaled(item.rect), k, item.colour, item.chartSettings, item.chart);
            break;
        case PreparedItem::Line:
            painter->setPen(QPen(item.colour, item.lineWidth * k));
            painter->drawLine(scaled(item.rect).topLeft(), scaled(item.rect).bottomRight());
            break;
        }
    }
    painter->restore();
}
