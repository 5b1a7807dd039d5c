// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/gui/ChartPictures.h"

#include "report/DateAxisTicks.h"
#include "report/DayNumber.h"
#include "report/traffic/TrafficResult.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace ChartPictures {

namespace {

// Numbers as the window writes them: the locale's decimal sign, no group separator.
QString number(double v, char format, int precision, const QLocale &base)
{
    // The flag is added to a copy, so the options already set stay in force. With the Russian
    // locale, 'f' and 2 decimals, 1234.5 comes out as "1234,50".
    QLocale locale = base;
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return locale.toString(v, format, precision);
}

QVector<QPointF> toVector(const QList<QPointF> &points)
{
    return QVector<QPointF>(points.cbegin(), points.cend());
}

// Hour labels at whole multiples of a step, at least two labels' width apart.
QVector<ChartTick> hourTicks(double xMin, double xMax, double plotWidth, const QFontMetricsF &fm)
{
    const double labelWidth = fm.horizontalAdvance(QStringLiteral("00"));
    // Never below 2, so a very narrow plot does not divide the range by zero on the next line. A
    // plot 400 wide with labels 14 wide allows int(400 / 28) = 14.
    const int maxLabels = std::max(2, int(plotWidth / (2 * labelWidth)));
    // The lower bound of 1 keeps labels at least an hour apart when the range is short.
    const double step = std::max(1.0, ChartScale::niceStep((xMax - xMin) / maxLabels));
    QVector<ChartTick> ticks;
    // Starts at the first multiple of the step not below xMin: step 2 and xMin 3 give ceil(1.5) *
    // 2 = 4. The 1e-9 keeps a label that rounding has put just outside an end. The cap of 1000
    // ends the loop even where v is too large for adding the step to change it.
    for (double v = std::ceil(xMin / step - 1e-9) * step; v <= xMax + 1e-9 && ticks.size() < 1000; v += step)
        ticks.append({v, number(v, 'g', 9, QLocale())});
    return ticks;
}

// Day labels on the days DateAxisTicks picks, each under its own day, half a label's width
// of free space between two at the least.
QVector<ChartTick> dayTicks(double min, double max, double plotWidth, const QFontMetricsF &fm)
{
    QVector<ChartTick> ticks;
    // Day numbers far outside the calendar get no labels.
    constexpr double farthest = 1e8;
    // Written as a negation so that NaN is turned away too; the casts to qint64 below need finite
    // values within range.
    if (!(std::abs(min) < farthest && std::abs(max) < farthest))
        return ticks;
    // Rounding inwards keeps the labels on whole days inside the axis: 45000.3 to 45003.8 gives
    // 45001 to 45003.
    const qint64 firstDay = qint64(std::ceil(min));
    const qint64 lastDay = qint64(std::floor(max));
    const double distance = 1.5 * fm.horizontalAdvance(QStringLiteral("00.00.0000"));
    int fit = 1;
    if (lastDay > firstDay && distance > 0 && plotWidth > 0) {
        // The number of days that one label with its free space covers. With distance 90, a plot
        // 450 wide and a range of 10 days this is 2, so five gaps fit between the first and last
        // day, and fit becomes 6.
        const double daysApart = distance * (max - min) / plotWidth;
        // Capped while still a double, as converting a larger value than int holds is undefined.
        fit += int(std::min(1e6, std::floor(double(lastDay - firstDay) / daysApart)));
    }
    for (const QDate &day : DateAxisTicks::labelDays(DayNumber::toDate(firstDay), DayNumber::toDate(lastDay), fit))
        ticks.append({double(DayNumber::fromDate(day)), day.toString(QStringLiteral("dd.MM.yyyy"))});
    return ticks;
}

// The dialogs' charts: white, the legend along the bottom, Y labels with two decimals.
ChartPicture dialogChart(const QString &title, const ChartScale::Ticks &ys)
{
    ChartPicture c;
    c.title = title;
    c.legend = ChartPicture::Legend::Bottom;
    c.verticalGrid = true;
    c.yTitle = QStringLiteral("Эрл");
    // The lambda holds its own copy of the ticks, since the picture is used after this call
    // returns. It ignores its arguments, so the ticks stay the same at any size.
    c.yTicks = [ys](double, double) { return ys; };
    c.yText = [](double v, double) { return number(v, 'f', 2, QLocale(QLocale::Russian, QLocale::Russia)); };
    return c;
}

} // namespace

QString resultLineName(int index)
{
    // The order must match the points and colours in result(), which takes each name by the same
    // index.
    static const char *const names[3] = {"Вход", "Исход", "Общее"};
    return index >= 0 && index < 3 ? QString::fromUtf8(names[index]) : QString();
}

ChartPicture result(const ChartScale::Lines &lines, bool dates, double xMin, double xMax, const ChartScale::Ticks &ys)
{
    ChartPicture c;
    c.title = QStringLiteral("Загруженность линии");
    c.titleColour = Qt::white;
    // The gradient's grey lies at the top, so the white title stands on grey.
    QLinearGradient gradient(0, 0, 0, 1);
    // In this mode the coordinates run from 0 to 1 over the painted object, so the gradient spans
    // its full height at any size.
    gradient.setCoordinateMode(QGradient::ObjectMode);
    gradient.setColorAt(0, QColor(133, 133, 133));
    gradient.setColorAt(1, Qt::white);
    c.background = QBrush(gradient);
    c.plotBackground = Qt::white;
    c.xTitle = dates ? QStringLiteral("Дни") : QStringLiteral("Часы");
    c.yTitle = QStringLiteral("Минуты");
    c.verticalGrid = true;
    c.xMin = xMin;
    c.xMax = xMax;
    c.yTicks = [ys](double, double) { return ys; };
    // Labels "##0.###": localised, no exponent for the values a report gives.
    c.yText = [](double v, double) { return number(v, 'g', 9, QLocale()); };
    // The labels depend on the plot's width and the font, which are known only at drawing, so the
    // picture carries a function with the range copied into it.
    if (dates)
        c.xTicks = [xMin, xMax](double w, const QFontMetricsF &fm, double) { return dayTicks(xMin, xMax, w, fm); };
    else
        c.xTicks = [xMin, xMax](double w, const QFontMetricsF &fm, double) { return hourTicks(xMin, xMax, w, fm); };
    // All three lines are added even when empty, so a line's index in the picture is also its
    // series number in ResultChart::points().
    const QList<QPointF> *points[3] = {&lines.in, &lines.out, &lines.total};
    const QColor colours[3] = {Qt::red, Qt::green, QColor(0, 128, 255)};
    for (int i = 0; i < 3; ++i) {
        ChartLine line;
        line.name = resultLineName(i);
        line.points = toVector(*points[i]);
        line.colour = colours[i];
        line.width = 2;
        line.markSize = 7; // a lone point (a report of one day)
        c.lines.append(line);
    }
    return c;
}

ChartPicture traffic(const QString &title, const TrafficResult &now, const TrafficResult *before)
{
    // The Y range covers the ADPH level and the hours of both periods, so that every line shares
    // one scale and none runs off the top.
    double high = now.adph;
    for (const double a : now.hours)
        high = std::max(high, a);
    if (before) {
        for (const double a : before->hours)
            high = std::max(high, a);
    }
    ChartPicture c = dialogChart(title, ChartScale::ticks(0, high, ChartScale::Rules{6, 0, 1e-9}));
    c.xTitle = QStringLiteral("Час суток");
    c.xMin = 0;
    c.xMax = 24;
    c.xTicks = [](double, const QFontMetricsF &, double) {
        QVector<ChartTick> ticks;
        for (int h = 0; h <= 24; h += 2)
            ticks.append({double(h), QString::number(h)});
        return ticks;
    };
    // The busy hour as a band over the whole height; none without traffic.
    if (now.busyHour) {
        // Short names: the legend runs along the bottom of a narrow chart.
        c.bands.append({QStringLiteral("ЧНН"), double(*now.busyHour), double(*now.busyHour + 1),
                        QColor(255, 200, 120, 110), QColor(230, 150, 40)});
    }
    // Each hour's traffic stands in the middle of its hour.
    const auto profile = [](const TrafficResult &r) {
        // Hour 10 is drawn at 10.5, the centre of the band from 10 to 11 that marks it when it is
        // the busy hour.
        QVector<QPointF> points;
        for (int h = 0; h < 24; ++h)
            points.append(QPointF(h + 0.5, r.hours[size_t(h)]));
        return points;
    };
    c.lines.append({QStringLiteral("Нагрузка"), profile(now), QColor(200, 0, 0), 2, Qt::SolidLine});
    c.lines.append({QStringLiteral("ADPH"), {QPointF(0, now.adph), QPointF(24, now.adph)}, QColor(0, 110, 0), 1.5,
                    Qt::DashDotLine});
    if (before)
        c.lines.append({QStringLiteral("Ранее"), profile(*before), QColor(0, 70, 200), 1.5, Qt::DashLine});
    return c;
}

QVector<ChartTick> monthTicks(const QDate &firstMonth, int months)
{
    // Takes the first step with months <= 12 * step: 30 months are too many for 2 (24) and get 3
    // (36).
    int step = 1;
    for (const int s : {1, 2, 3, 6, 12, 24}) {
        step = s;
        if (months <= 12 * s)
            break;
    }
    int from = 0;
    if (step >= 3) {
        // Steps of 12 and 24 both align to January, 3 to a quarter's first month and 6 to January
        // or July. A step of 3 from November 2023 skips two months and starts at 01.2024. The
        // bound on from also ends the search for an invalid date, whose month() is 0.
        const int align = std::min(step, 12);
        while (from < months && (firstMonth.addMonths(from).month() - 1) % align != 0)
            ++from;
        if (step == 24 && from < months && firstMonth.addMonths(from).year() % 2 != 0 && from + 12 < months)
            from += 12;
    }
    QVector<ChartTick> ticks;
    // A tick's position is its month's index from firstMonth, the same X that forecast() gives the
    // measured values.
    for (int i = from; i < months; i += step)
        ticks.append({double(i), firstMonth.addMonths(i).toString(QStringLiteral("MM.yyyy"))});
    return ticks;
}

ChartPicture forecast(const Forecast &f)
{
    const int measured = int(f.measured.size());
    // At least one month, so the X axis keeps a width of 1 even with no data.
    const int months = std::max(1, measured + f.projected);
    const auto line = [&f](int i) { return f.intercept + f.slope * i; };
    // The axis starts at 0 and goes lower only where the fitted line does: intercept 10 and slope
    // -1 over 12 months end at -1.
    double low = 0;
    double high = 0;
    for (const double a : f.measured)
        high = std::max(high, a);
    if (measured > 0) {
        // A straight line has its extremes at its ends, so these two months are enough.
        for (const double a : {line(0), line(months - 1)}) {
            low = std::min(low, a);
            high = std::max(high, a);
        }
    }
    if (f.limit)
        high = std::max(high, *f.limit);
    ChartPicture c = dialogChart(f.title, ChartScale::ticks(low, high, ChartScale::Rules{6, 0, 1e-9}));
    c.xTitle = QStringLiteral("Месяц");
    // Each month takes half a unit either side of its index. With 12 measured and 6 projected
    // months the axis runs from -0.5 to 17.5 and the projection's band from 11.5 to 17.5.
    c.xMin = -0.5;
    c.xMax = months - 0.5;
    const QVector<ChartTick> ticks = monthTicks(f.firstMonth, months);
    c.xTicks = [ticks](double, const QFontMetricsF &, double) { return ticks; };
    // The projected months behind the lines, so that measured and projected stand apart.
    if (measured > 0 && f.projected > 0)
        c.bands.append({QStringLiteral("Прогноз"), measured - 0.5, months - 0.5, QColor(120, 160, 230, 40),
                        QColor(120, 160, 230, 140)});
    if (f.limit)
        c.limits.append({f.limitName, *f.limit, QColor(0, 110, 0), 2, Qt::DashDotLine});
    if (measured > 0)
        c.lines.append({QStringLiteral("Тренд"), {QPointF(0, line(0)), QPointF(months - 1, line(months - 1))},
                        QColor(0, 70, 200), 1.5, Qt::DashLine});
    ChartLine values{QStringLiteral("Нагрузка в ЧНН"), {}, QColor(200, 0, 0), 2, Qt::SolidLine};
    for (int i = 0; i < measured; ++i)
        values.points.append(QPointF(i, f.measured.at(i)));
    // A single measured month has no segment to draw, so its mark is what shows it.
    values.marks = measured <= 48;
    values.markSize = 5;
    c.lines.append(values);
    return c;
}

} // namespace ChartPictures
