// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/ChartPainter.h"

#include "print/ScriptValue.h"
#include "print/TextLayout.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

// Draws a chart of lines, bands and limits into a rectangle, with titles, legend and axes. paint()
// fills just the background when there are no series; otherwise picture() turns settings and data
// into a ChartPicture, and draw() renders it. draw() starts from the whole rectangle and lets
// title, legend, axis titles and tick labels each take a strip; the values are mapped onto what
// remains through ChartLayout::map(). The picture carries its ticks as functions, called while
// drawing, because how many fit depends on the space left.
QColor ChartPainter::seriesColour(int index)
{
    static const QColor colours[] = {
        QColor(255, 0, 0), QColor(0, 128, 0), QColor(255, 255, 0), QColor(0, 0, 255),
        QColor(255, 0, 255), QColor(128, 128, 128), QColor(0, 255, 255), QColor(128, 0, 0),
    };
    const int n = int(sizeof(colours) / sizeof(colours[0]));
    // The second remainder keeps a negative index in range: with 8 colours, -1 gives (-1 + 8) % 8
    // = 7, and 8 wraps round to 0.
    return colours[((index % n) + n) % n];
}

// The painter's y grows downwards, so values are measured up from the plot's bottom: on a scale
// from 0 to 10 and a plot 200 high, 2.5 lies 50 above it. A span of zero puts the value on the
// left or bottom edge instead of dividing by it.
QPointF ChartLayout::map(const QPointF &value) const
{
    const double xSpan = xMax - xMin;
    const double ySpan = y.last - y.first;
    return QPointF(plot.left() + (xSpan > 0 ? (value.x() - xMin) / xSpan : 0) * plot.width(),
                   plot.bottom() - (ySpan > 0 ? (value.y() - y.first) / ySpan : 0) * plot.height());
}

namespace {

QString tickText(double v, double step)
{
    // Enough decimals for the step, none for whole steps.
    int decimals = 0;
    // A step of 0.25 takes two decimals, since 0.25 and 2.5 are not whole and 25 is. The limit of
    // 6 ends the search for a step such as 1/3.
    while (decimals < 6 && std::fabs(step * std::pow(10.0, decimals) - std::round(step * std::pow(10.0, decimals))) > 1e-6)
        ++decimals;
    return ScriptValue::fixed(v, decimals);
}

// One entry of the legend: a band's swatch or a line's sample.
struct LegendEntry
{
    QString name;
    QPen pen;
    // Left at NoBrush, it tells drawSample() to draw a line and not a swatch.
    QBrush fill = Qt::NoBrush;
};

// The entry's pen stays set afterwards, so the caller picks black again before writing the name.
void drawSample(QPainter *p, const LegendEntry &e, const QRectF &sample)
{
    if (e.fill.style() != Qt::NoBrush) {
        p->setPen(e.pen);
        p->setBrush(e.fill);
        p->drawRect(sample);
        p->setBrush(Qt::NoBrush);
    } else {
        p->setPen(e.pen);
        p->drawLine(QPointF(sample.left(), sample.center().y()), QPointF(sample.right(), sample.center().y()));
    }
}

} // namespace

// Returns the layout it used, with drawn set to true only once a plot of positive size is left.
// The painter's state is restored on both ways out. The strips are taken in a fixed order, each
// measured from what the earlier ones left, so moving one step shifts those after it.
ChartLayout ChartPainter::draw(QPainter *p, const QRectF &rect, double unit, const ChartPicture &picture)
{
    ChartLayout layout;
    layout.xMin = picture.xMin;
    layout.xMax = picture.xMax;
    p->save();
    p->setClipRect(rect);
    p->fillRect(rect, picture.background);

    TemplateFont labelFont;
    labelFont.family = QStringLiteral("Arial");
    labelFont.points = picture.fontPoints;
    QFont font = TextLayout::font(labelFont);
    // QFont wants a pixel size above 0, so even a tiny unit gives 1.
    font.setPixelSize(qMax(1, int(std::lround(TextLayout::fontHeight(labelFont) * unit))));
    p->setFont(font);
    layout.font = font;
    const QFontMetricsF fm(font);
    const double pad = 6 * unit;
    const double textH = fm.height();

    QRectF plot = rect.adjusted(pad, pad, -pad, -pad);

    if (!picture.title.isEmpty()) {
        p->setPen(picture.titleColour);
        p->drawText(QRectF(plot.left(), plot.top(), plot.width(), textH), Qt::AlignCenter, picture.title);
        plot.setTop(plot.top() + textH + pad);
    }

    QVector<LegendEntry> entries;
    for (const ChartBand &b : picture.bands)
        entries.append({b.name, QPen(b.border, 0.5 * unit), QBrush(b.fill)});
    // Samples of limits and lines are 2 units thick, whatever width the line itself has in the
    // plot.
    for (const ChartLimit &l : picture.limits)
        entries.append({l.name, QPen(l.colour, 2 * unit, l.style)});
    for (const ChartLine &l : picture.lines)
        entries.append({l.name, QPen(l.colour, 2 * unit, l.style)});
    const double sample = 14 * unit;
    if (picture.legend == ChartPicture::Legend::Right && !entries.isEmpty()) {
        // At the right, as tall as its entries.
        double titleW = 0;
        for (const LegendEntry &e : entries)
            titleW = std::max(titleW, fm.horizontalAdvance(e.name));
        // Margin, sample, gap, longest name, margin: with a unit of 1 and a name 50 wide, 4 + 14 +
        // 4 + 50 + 4 = 76.
        const double w = 4 * unit + sample + 4 * unit + titleW + 4 * unit;
        // The rows start 2 units below the top, so the 4 extra units leave 2 free under the last
        // row as well.
        const double h = entries.size() * (textH + 2 * unit) + 4 * unit;
        const QRectF box(rect.right() - pad - w, rect.center().y() - h / 2, w, h);
        p->setPen(QPen(Qt::black, 0.5 * unit));
        p->setBrush(Qt::white);
        p->drawRect(box);
        p->setBrush(Qt::NoBrush);
        for (int k = 0; k < entries.size(); ++k) {
            const double y = box.top() + 2 * unit + k * (textH + 2 * unit);
            drawSample(p, entries.at(k), QRectF(box.left() + 4 * unit, y + textH / 4, sample, textH / 2));
            p->setPen(Qt::black);
            p->drawText(QRectF(box.left() + 8 * unit + sample, y, titleW + unit, textH),
                        Qt::AlignLeft | Qt::AlignVCenter, entries.at(k).name);
        }
        layout.legend = box;
        plot.setRight(box.left() - pad);
    } else if (picture.legend == ChartPicture::Legend::Bottom && !entries.isEmpty()) {
        // One row along the bottom, centred.
        const double gap = 12 * unit;
        double w = 0;
        for (const LegendEntry &e : entries)
            w += sample + 4 * unit + fm.horizontalAdvance(e.name) + gap;
        // Each entry was counted with a gap after it. The last one's comes off again, so that the
        // row is centred on what is really drawn.
        w -= gap;
        const QRectF row(rect.center().x() - w / 2, plot.bottom() - textH, w, textH);
        double x = row.left();
        for (const LegendEntry &e : entries) {
            drawSample(p, e, QRectF(x, row.top() + textH / 4, sample, textH / 2));
            x += sample + 4 * unit;
            const double tw = fm.horizontalAdvance(e.name);
            p->setPen(Qt::black);
            p->drawText(QRectF(x, row.top(), tw + unit, textH), Qt::AlignLeft | Qt::AlignVCenter, e.name);
            x += tw + gap;
        }
        layout.legend = row;
        plot.setBottom(row.top() - pad);
    }

    QRectF xTitleRect;
    if (!picture.xTitle.isEmpty()) {
        // Only the vertical place is final here; left and right are set again once the tick labels
        // have taken their room.
        xTitleRect = QRectF(plot.left(), plot.bottom() - textH, plot.width(), textH);
        plot.setBottom(plot.bottom() - textH - 2 * unit);
    }
    double yTitleX = 0;
    if (!picture.yTitle.isEmpty()) {
        // The centre line of the strip for the turned title, noted before the plot's left edge
        // moves past it.
        yTitleX = plot.left() + textH / 2;
        plot.setLeft(plot.left() + textH + 2 * unit);
    }

    // The scale has to be known before the axis strips are taken, because the width of the y
    // labels follows from it. The height passed is therefore the one before the x labels' strip
    // comes off.
    const ChartScale::Ticks ys = picture.yTicks ? picture.yTicks(plot.height(), textH) : ChartScale::Ticks{};
    layout.y = ys;
    const auto yText = [&](double v) { return picture.yText ? picture.yText(v, ys.step) : tickText(v, ys.step); };
    // The ticks from first to last, a value within half a step of the last one the last.
    QVector<double> yValues;
    // A step of 0 would never move on and an infinite end would never be reached. The limit of
    // 1000 values also stops a step far too small for its span.
    if (ys.step > 0 && std::isfinite(ys.first) && std::isfinite(ys.last)) {
        for (double v = ys.first; v <= ys.last + ys.step / 2 && yValues.size() < 1000; v += ys.step)
            yValues.append(v);
    }

    if (picture.axes) {
        double labelW = 0;
        for (const double v : yValues)
            labelW = std::max(labelW, fm.horizontalAdvance(yText(v)));
        plot.setLeft(plot.left() + labelW + 4 * unit);
        // Room for the 2 units of a tick mark, one line of text and 2 units below it.
        plot.setBottom(plot.bottom() - textH - 4 * unit);
    }
    if (!picture.xTitle.isEmpty()) {
        xTitleRect.setLeft(plot.left());
        xTitleRect.setRight(plot.right());
    }
    // A rectangle too small for its texts leaves no plot. What has been drawn so far stays.
    if (plot.width() <= 0 || plot.height() <= 0) {
        p->restore();
        return layout;
    }
    layout.plot = plot;
    layout.drawn = true;
    if (picture.plotBackground.alpha() > 0)
        p->fillRect(plot, picture.plotBackground);
    // map() reads layout.plot and layout.y, so these two work only now that both are set. The
    // other coordinate is a filler, since x and y are mapped independently.
    const auto mapX = [&](double x) { return layout.map(QPointF(x, ys.first)).x(); };
    const auto mapY = [&](double y) { return layout.map(QPointF(layout.xMin, y)).y(); };
    // Asked for only now that the plot's width is final, as the number of labels that fit depends
    // on it.
    if (picture.xTicks)
        layout.xTicks = picture.xTicks(plot.width(), fm, unit);

    if (picture.axes) {
        const QPen grid(QColor(160, 160, 160), 0.4 * unit, Qt::DotLine);
        for (const double v : yValues) {
            const double y = mapY(v);
            p->setPen(grid);
            p->drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
            p->setPen(Qt::black);
            // The box reaches back to the chart's left edge, and the right alignment ends the text
            // 3 units before the axis.
            p->drawText(QRectF(rect.left(), y - textH / 2, plot.left() - rect.left() - 3 * unit, textH),
                        Qt::AlignRight | Qt::AlignVCenter, yText(v));
        }
        if (picture.verticalGrid) {
            p->setPen(grid);
            for (const ChartTick &t : layout.xTicks)
                p->drawLine(QPointF(mapX(t.value), plot.top()), QPointF(mapX(t.value), plot.bottom()));
        }
    }

    // The bands behind the lines.
    for (const ChartBand &b : picture.bands) {
        // The ends may come in either order and lie outside the axis: with x from 0 to 10, a band
        // from 12 to 8 is drawn from 8 to 10.
        const double left = std::clamp(mapX(std::min(b.from, b.to)), plot.left(), plot.right());
        const double right = std::clamp(mapX(std::max(b.from, b.to)), plot.left(), plot.right());
        p->setPen(QPen(b.border, 0.7 * unit));
        p->setBrush(b.fill);
        p->drawRect(QRectF(left, plot.top(), right - left, plot.height()));
        p->setBrush(Qt::NoBrush);
    }

    if (picture.axes) {
        // The labels centred under their ticks, each as wide as it needs.
        for (const ChartTick &t : layout.xTicks) {
            const double px = mapX(t.value);
            const double w = fm.horizontalAdvance(t.text) + 4 * unit;
            p->setPen(QPen(Qt::black, 0.5 * unit));
            p->drawLine(QPointF(px, plot.bottom()), QPointF(px, plot.bottom() + 2 * unit));
            p->drawText(QRectF(px - w, plot.bottom() + 2 * unit, 2 * w, textH), Qt::AlignHCenter | Qt::AlignTop, t.text);
        }
        p->setPen(QPen(Qt::black, 0.7 * unit));
        p->drawLine(plot.bottomLeft(), plot.topLeft());
        p->drawLine(plot.bottomLeft(), plot.bottomRight());
    }
    p->setPen(Qt::black);
    if (!picture.xTitle.isEmpty())
        p->drawText(xTitleRect, Qt::AlignHCenter | Qt::AlignVCenter, picture.xTitle);
    if (!picture.yTitle.isEmpty()) {
        p->save();
        // With the origin moved to the strip's centre and turned by -90 degrees, the text runs
        // upwards. The box is laid round that origin, with the plot's height as its width.
        p->translate(yTitleX, plot.center().y());
        p->rotate(-90);
        p->drawText(QRectF(-plot.height() / 2, -textH / 2, plot.height(), textH), Qt::AlignCenter, picture.yTitle);
        p->restore();
    }

    // This replaces the clip to the whole rectangle: values beyond the scale no longer run over
    // labels and legend, and the 2 units leave room for strokes on the plot's edge.
    p->setClipRect(plot.adjusted(-2 * unit, -2 * unit, 2 * unit, 2 * unit));
    p->setBrush(Qt::NoBrush);
    for (const ChartLimit &l : picture.limits) {
        p->setPen(QPen(l.colour, l.width * unit, l.style));
        const double y = mapY(l.value);
        p->drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
    }
    for (const ChartLine &l : picture.lines) {
        // One path for the whole line lets a dash pattern run on through the points instead of
        // starting again at each.
        QPainterPath path;
        for (int i = 0; i < l.points.size(); ++i) {
            const QPointF pt = layout.map(l.points.at(i));
            if (i == 0)
                path.moveTo(pt);
            else
                path.lineTo(pt);
        }
        p->setPen(QPen(l.colour, l.width * unit, l.style));
        p->drawPath(path);
        // A single point makes a path without length, so it gets a mark even when marks are off.
        if (l.marks || l.points.size() == 1) {
            p->setPen(QPen(Qt::black, 0.3 * unit));
            p->setBrush(l.colour);
            for (const QPointF &v : l.points) {
                const QPointF pt = layout.map(v);
                const double side = l.markSize * unit;
                p->drawRect(QRectF(pt.x() - side / 2, pt.y() - side / 2, side, side));
            }
            p->setBrush(Qt::NoBrush);
        }
    }
    p->restore();
    return layout;
}

// Makes one line per series, with its values at x = 0, 1, 2 and so on, and finds the range of
// values over all series for the y scale. The tick functions capture copies, because they run
// later, inside draw(), when the locals here are gone.
ChartPicture ChartPainter::picture(const QColor &background, const ChartSettings &settings, const ChartData &data)
{
    ChartPicture picture;
    picture.background = QBrush(background);
    picture.legend = settings.legend ? ChartPicture::Legend::Right : ChartPicture::Legend::None;
    picture.axes = settings.axes;
    int points = 0;
    double low = 0;
    double high = 0;
    bool first = true;
    for (int k = 0; k < data.series.size(); ++k) {
        const QVector<double> &s = data.series.at(k);
        ChartLine line;
        // value() gives an empty name when there are fewer titles than series.
        line.name = data.titles.value(k);
        line.colour = seriesColour(k);
        line.marks = settings.pointMarks;
        for (int x = 0; x < s.size(); ++x) {
            const double v = s.at(x);
            line.points.append(QPointF(x, v));
            // The first value replaces the starting 0, so values from 5 to 9 give a low of 5 and
            // not 0. Without values both ends stay 0.
            low = first ? v : std::min(low, v);
            high = first ? v : std::max(high, v);
            first = false;
        }
        points = std::max(points, int(s.size()));
        picture.lines.append(line);
    }
    picture.xMin = 0;
    // Five points span 0 to 4. The lower limit of 1 keeps a span to divide by when there is one
    // point or none.
    picture.xMax = std::max(1, points - 1);
    // As many ticks as fit two and a half lines apart; a value within a billionth of a
    // step past a tick stays on it.
    picture.yTicks = [low, high](double plotHeight, double textHeight) {
        // With a plot 200 high and text 12 high, 200 / 30 gives 6 ticks, and 5 is passed on. The
        // lower limit of 2 keeps that number at 1 or more.
        return ChartScale::ticks(low, high,
                                 ChartScale::Rules{std::max(2, int(plotHeight / (textHeight * 2.5))) - 1, 0.0, 1e-9});
    };
    // Positions 0, 1, 2, ... with a step that keeps the labels apart.
    const double xLast = picture.xMax;
    picture.xTicks = [points, xLast](double plotWidth, const QFontMetricsF &fm, double unit) {
        // The count of points has at least as many digits as the highest position, so its width
        // serves for every label.
        const double labelW = fm.horizontalAdvance(QString::number(points)) + 4 * unit;
        // At least 1, since xLast is divided by it. With a width of 300 and 30 per label 10 fit,
        // and 50 points ask niceStep() for 49 / 10 = 4.9.
        const int maxLabels = std::max(1, int(plotWidth / labelW));
        // Whole steps, at most 5e8 (more points than any chart holds).
        const int step = int(std::min(5e8, std::max(1.0, ChartScale::niceStep(xLast / maxLabels))));
        QVector<ChartTick> ticks;
        for (int x = 0; x <= int(xLast); x += step)
            ticks.append({double(x), QString::number(x)});
        return ticks;
    };
    return picture;
}

void ChartPainter::paint(QPainter *p, const QRectF &rect, double unit, const QColor &background,
                         const ChartSettings &settings, const ChartData &data)
{
    if (data.backgroundOnly || data.series.isEmpty()) {
        // The clip must not outlive this call; draw() saves and restores the painter by itself.
        p->save();
        p->setClipRect(rect);
        p->fillRect(rect, background);
        p->restore();
        return;
    }
    draw(p, rect, unit, picture(background, settings, data));
}
