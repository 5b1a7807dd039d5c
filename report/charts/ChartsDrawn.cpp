// SPDX-License-Identifier: GPL-3.0-or-later
// The charts drawn with Qt Charts: the window's chart of the result rows, the traffic
// analysis's chart and the capacity forecast's (report/charts/ChartParts.h).
#include "report/charts/ChartParts.h"

#include "report/ChartScale.h"
#include "report/DateAxisTicks.h"
#include "report/DayNumber.h"
#include "report/traffic/TrafficResult.h"

#include <QAreaSeries>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QDate>
#include <QFontMetrics>
#include <QGraphicsLayout>
#include <QLegend>
#include <QLineSeries>
#include <QLinearGradient>
#include <QLocale>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace {

class QtResultChartScene : public ResultChartScene
{
public:
    QtResultChartScene(QWidget *owner, const QFont &titleFont, bool dates);
    ~QtResultChartScene() override;

    QChartView *chartView() const override { return m_view; }
    QWidget *viewWidget() const override { return m_view; }
    QChart *chart() const override { return m_chart; }
    QLineSeries *series(int index) const override { return index >= 0 && index < 3 ? m_series[index] : nullptr; }
    QList<QPointF> points(int index) const override
    {
        return index >= 0 && index < 3 ? m_series[index]->points() : QList<QPointF>();
    }
    QString bottomAxisTitle() const override
    {
        return m_xIsDate ? m_axisDays->titleText() : m_axisHours->titleText();
    }
    void useBottomAxis(bool dates) override;
    void setLines(const ChartScale::Lines &lines) override;
    void layoutChart() override;

private:
    void updateXTicks();
    void updateDayLabels(double plotWidth);

    QWidget *m_owner;
    bool m_xIsDate;
    QChartView *m_view = nullptr;
    QChart *m_chart = nullptr;
    QLineSeries *m_series[3] = {};
    QValueAxis *m_axisY = nullptr;
    QValueAxis *m_axisHours = nullptr;
    QCategoryAxis *m_axisDays = nullptr;
    QMetaObject::Connection m_connections[2];
    bool m_inLayout = false;
};

QtResultChartScene::QtResultChartScene(QWidget *owner, const QFont &titleFont, bool dates)
    : m_owner(owner)
    , m_xIsDate(dates)
{
    m_chart = new QChart;
    m_chart->setTitle(QStringLiteral("Загруженность линии"));
    m_chart->setTitleFont(titleFont);
    m_chart->setTitleBrush(Qt::white);
    // The gradient's end colour lies at the top, so the white title stands on grey.
    QLinearGradient gradient(0, 0, 0, 1);
    gradient.setCoordinateMode(QGradient::ObjectMode);
    gradient.setColorAt(0, QColor(133, 133, 133));
    gradient.setColorAt(1, Qt::white);
    m_chart->setBackgroundBrush(gradient);
    m_chart->setBackgroundRoundness(0);
    m_chart->setDropShadowEnabled(false);
    m_chart->setPlotAreaBackgroundBrush(Qt::white);
    m_chart->setPlotAreaBackgroundVisible(true);
    m_chart->layout()->setContentsMargins(0, 0, 0, 0);
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    m_chart->setLocale(locale);
    m_chart->setLocalizeNumbers(true);

    const struct { const char *name; QString title; QColor colour; } looks[3] = {
        {"Series1", QStringLiteral("Вход"), Qt::red},
        {"Series2", QStringLiteral("Исход"), Qt::green},
        {"Series3", QStringLiteral("Общее"), QColor(0, 128, 255)},
    };
    for (int i = 0; i < 3; ++i) {
        auto *s = new QLineSeries;
        s->setObjectName(QLatin1String(looks[i].name));
        s->setName(looks[i].title);
        s->setPen(QPen(looks[i].colour, 2));
        s->setPointsVisible(false);
        s->setPointLabelsVisible(false);
        m_chart->addSeries(s);
        m_series[i] = s;
    }

    // Labels "##0.###": localised, no exponent for the values a report gives.
    m_axisY = new QValueAxis;
    m_axisY->setTitleText(QStringLiteral("Минуты"));
    m_axisY->setLabelFormat(QStringLiteral("%.9g"));
    m_axisY->setTickType(QValueAxis::TicksDynamic);
    m_axisY->setTickAnchor(0);
    m_axisY->setTickInterval(1);
    m_axisY->setRange(0, 1);
    // Grid lines between the labels, not through them.
    m_axisY->setGridLineVisible(false);
    m_axisY->setMinorTickCount(1);
    m_axisY->setMinorGridLineVisible(true);
    m_chart->addAxis(m_axisY, Qt::AlignLeft);
    for (QLineSeries *s : m_series)
        s->attachAxis(m_axisY);

    // The bottom axis not in use is kept by the owner.
    m_axisHours = new QValueAxis(owner);
    m_axisHours->setTitleText(QStringLiteral("Часы"));
    m_axisHours->setLabelFormat(QStringLiteral("%.9g"));
    m_axisHours->setTickType(QValueAxis::TicksDynamic);
    m_axisHours->setTickAnchor(0);
    m_axisHours->setTickInterval(1);
    m_axisHours->setRange(0, 23);
    m_axisHours->setMinorGridLineVisible(false);

    // Labels on the days DateAxisTicks picks, each under its own day; a date axis could
    // only divide its range evenly, which lands between days for most periods.
    m_axisDays = new QCategoryAxis(owner);
    m_axisDays->setTitleText(QStringLiteral("Дни"));
    m_axisDays->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    // The labels are spaced to fit whole; the axis would cut them to an even share.
    m_axisDays->setTruncateLabels(false);
    m_axisDays->setMinorGridLineVisible(false);
    const double today = double(DayNumber::fromDate(QDate::currentDate()));
    m_axisDays->setRange(today - 1, today);

    QAbstractAxis *bottom = m_xIsDate ? static_cast<QAbstractAxis *>(m_axisDays) : m_axisHours;
    m_chart->addAxis(bottom, Qt::AlignBottom);
    for (QLineSeries *s : m_series)
        s->attachAxis(bottom);

    m_chart->legend()->setAlignment(Qt::AlignRight);
    m_chart->legend()->detachFromChart();
    m_chart->legend()->setBackgroundVisible(false);

    m_view = new QChartView(m_chart, owner);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setRenderHint(QPainter::Antialiasing);
    m_view->setRubberBand(QChartView::NoRubberBand);
    m_view->setInteractive(false);
    m_view->setFocusPolicy(Qt::NoFocus);
    m_view->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    // Connected before the view takes its size: showing it may deliver its resize at once.
    m_connections[0] = QObject::connect(m_chart, &QGraphicsWidget::geometryChanged, [this] { layoutChart(); });
    m_connections[1] = QObject::connect(m_chart, &QChart::plotAreaChanged, [this] { updateXTicks(); });
}

QtResultChartScene::~QtResultChartScene()
{
    // The view and the axes are the owner's children and go with it, after this.
    for (const QMetaObject::Connection &c : m_connections)
        QObject::disconnect(c);
}

void QtResultChartScene::useBottomAxis(bool dates)
{
    if (dates == m_xIsDate)
        return;
    m_xIsDate = dates;
    QAbstractAxis *from = dates ? static_cast<QAbstractAxis *>(m_axisHours) : m_axisDays;
    QAbstractAxis *to = dates ? static_cast<QAbstractAxis *>(m_axisDays) : m_axisHours;
    // Hidden first: a removed axis otherwise stays painted until the chart is laid out anew,
    // which no range change does while a report runs and the chart has no rows.
    from->setVisible(false);
    m_chart->removeAxis(from);
    from->setParent(m_owner);
    m_chart->addAxis(to, Qt::AlignBottom);
    to->setVisible(true);
    for (QLineSeries *s : m_series)
        s->attachAxis(to);
}

void QtResultChartScene::setLines(const ChartScale::Lines &lines)
{
    const QList<QPointF> *points[3] = {&lines.in, &lines.out, &lines.total};
    for (int i = 0; i < 3; ++i) {
        m_series[i]->replace(*points[i]);
        // A line needs two points; a lone one (a report of one day) is drawn as a mark.
        m_series[i]->setPointsVisible(points[i]->size() == 1);
    }
    ChartScale::Fit fit;
    if (ChartScale::fit(lines, &fit)) {
        m_axisY->setTickInterval(fit.y.step);
        m_axisY->setRange(fit.y.first, fit.y.last);
        if (m_xIsDate)
            m_axisDays->setRange(fit.xMin, fit.xMax);
        else
            m_axisHours->setRange(fit.xMin, fit.xMax);
    } // else nothing to fit: the axes keep their last ranges
    updateXTicks();
}

// Labels at least one label's width apart.
void QtResultChartScene::updateXTicks()
{
    double plotWidth = m_chart->plotArea().width();
    if (plotWidth <= 0)
        plotWidth = std::max(100.0, m_owner->width() * 0.8);
    if (m_xIsDate) {
        updateDayLabels(plotWidth);
    } else {
        const QFontMetrics fm(m_axisHours->labelsFont());
        const double labelWidth = fm.horizontalAdvance(QStringLiteral("00"));
        const int maxLabels = std::max(2, int(plotWidth / (2 * labelWidth)));
        const double step =
            std::max(1.0, ChartScale::niceStep((m_axisHours->max() - m_axisHours->min()) / maxLabels));
        if (m_axisHours->tickInterval() != step)
            m_axisHours->setTickInterval(step);
    }
}

// Half a label's width of free space between two date labels at the least.
void QtResultChartScene::updateDayLabels(double plotWidth)
{
    const double min = m_axisDays->min();
    const double max = m_axisDays->max();
    QStringList labels;
    QList<double> values;
    // Day numbers far outside the calendar get no labels.
    constexpr double farthest = 1e8;
    if (std::abs(min) < farthest && std::abs(max) < farthest) {
        const qint64 firstDay = qint64(std::ceil(min));
        const qint64 lastDay = qint64(std::floor(max));
        const QFontMetrics fm(m_axisDays->labelsFont());
        const double distance = 1.5 * fm.horizontalAdvance(QStringLiteral("00.00.0000"));
        int fit = 1;
        if (lastDay > firstDay && distance > 0) {
            const double daysApart = distance * (max - min) / plotWidth;
            fit += int(std::min(1e6, std::floor(double(lastDay - firstDay) / daysApart)));
        }
        const QList<QDate> days =
            DateAxisTicks::labelDays(DayNumber::toDate(firstDay), DayNumber::toDate(lastDay), fit);
        for (const QDate &day : days) {
            labels << day.toString(QStringLiteral("dd.MM.yyyy"));
            values << double(DayNumber::fromDate(day));
        }
    }
    if (labels == m_axisDays->categoriesLabels() && m_axisDays->startValue() == min)
        return; // a new layout of the same labels
    for (const QString &label : m_axisDays->categoriesLabels())
        m_axisDays->remove(label);
    m_axisDays->setStartValue(min);
    for (qsizetype i = 0; i < labels.size(); ++i)
        m_axisDays->append(labels.at(i), values.at(i));
}

// Margins in percent of the chart's size, the legend at the right from 12% down.
void QtResultChartScene::layoutChart()
{
    if (m_inLayout)
        return;
    m_inLayout = true;
    const QSizeF size = m_chart->size();
    QLegend *legend = m_chart->legend();
    // A detached legend wraps its entries to its width: make it one entry wide.
    const QFontMetrics fm(legend->font());
    int textWidth = 0;
    for (const QLineSeries *s : m_series)
        textWidth = std::max(textWidth, fm.horizontalAdvance(s->name()));
    const double legendWidth = fm.height() + textWidth + 24;
    const double legendHeight = 3 * (fm.height() + 12) + 12;
    legend->setGeometry(QRectF(size.width() - legendWidth - 4, size.height() * 0.12, legendWidth, legendHeight));
    legend->update();
    const int vertical = int(std::lround(size.height() * 0.05));
    m_chart->setMargins(QMargins(4, vertical, int(std::ceil(legendWidth)) + 12, vertical));
    m_inLayout = false;
}

ResultChartScene *resultScene(QWidget *owner, const QFont &titleFont, bool dates)
{
    return new QtResultChartScene(owner, titleFont, dates);
}

QWidget *trafficView(QWidget *parent)
{
    auto *view = new QChartView(parent);
    view->setRenderHint(QPainter::Antialiasing);
    return view;
}

QChartView *asChartView(QWidget *view)
{
    return qobject_cast<QChartView *>(view);
}

void showTraffic(QWidget *view, const QString &title, const TrafficResult &now, const TrafficResult *before)
{
    auto *chartView = qobject_cast<QChartView *>(view);
    if (!chartView)
        return;
    auto *c = new QChart;
    QLocale locale(QLocale::Russian, QLocale::Russia);
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    c->setLocale(locale);
    c->setLocalizeNumbers(true);
    c->setTitle(title);
    c->legend()->setAlignment(Qt::AlignBottom);

    double high = now.adph;
    for (const double a : now.hours)
        high = std::max(high, a);
    if (before) {
        for (const double a : before->hours)
            high = std::max(high, a);
    }
    const ChartScale::Ticks ys = ChartScale::ticks(0, high, ChartScale::Rules{6, 0, 1e-9});

    // Each hour's traffic stands in the middle of its hour.
    const auto profile = [](const TrafficResult &r, const QString &name) {
        auto *s = new QLineSeries;
        s->setName(name);
        for (int h = 0; h < 24; ++h)
            s->append(h + 0.5, r.hours[size_t(h)]);
        return s;
    };
    // The busy hour as a band under the top of the scale; none without traffic.
    if (now.busyHour) {
        auto *upper = new QLineSeries;
        upper->append(*now.busyHour, ys.last);
        upper->append(*now.busyHour + 1, ys.last);
        auto *busy = new QAreaSeries(upper);
        upper->setParent(busy); // an area series does not own the line that bounds it
        // Short names: the legend runs along the bottom of a narrow chart.
        busy->setName(QStringLiteral("ЧНН"));
        busy->setColor(QColor(255, 200, 120, 110));
        busy->setBorderColor(QColor(230, 150, 40));
        c->addSeries(busy);
    }

    QLineSeries *current = profile(now, QStringLiteral("Нагрузка"));
    current->setPen(QPen(QColor(200, 0, 0), 2));
    c->addSeries(current);
    auto *level = new QLineSeries;
    level->setName(QStringLiteral("ADPH"));
    level->append(0, now.adph);
    level->append(24, now.adph);
    level->setPen(QPen(QColor(0, 110, 0), 1.5, Qt::DashDotLine));
    c->addSeries(level);
    if (before) {
        QLineSeries *earlier = profile(*before, QStringLiteral("Ранее"));
        earlier->setPen(QPen(QColor(0, 70, 200), 1.5, Qt::DashLine));
        c->addSeries(earlier);
    }

    auto *x = new QValueAxis;
    x->setRange(0, 24);
    x->setTickCount(13);
    x->setMinorTickCount(1);
    x->setLabelFormat(QStringLiteral("%.0f"));
    x->setTitleText(QStringLiteral("Час суток"));
    auto *y = new QValueAxis;
    y->setRange(ys.first, ys.last);
    y->setTickCount(int(std::lround((ys.last - ys.first) / ys.step)) + 1);
    y->setLabelFormat(QStringLiteral("%.2f"));
    y->setTitleText(QStringLiteral("Эрл"));
    c->addAxis(x, Qt::AlignBottom);
    c->addAxis(y, Qt::AlignLeft);
    for (QAbstractSeries *s : c->series()) {
        s->attachAxis(x);
        s->attachAxis(y);
    }
    QChart *old = chartView->chart();
    chartView->setChart(c);
    delete old;
}

QWidget *forecastView(QWidget *parent)
{
    auto *view = new QChartView(parent);
    view->setRenderHint(QPainter::Antialiasing);
    return view;
}

// The month labels along the bottom: every month, or every 2, 3, 6, 12 or 24, so that no
// more than a dozen stand; from 3 months up they fall on quarters, halves, years.
void monthLabels(QCategoryAxis *x, const QDate &firstMonth, int months)
{
    int step = 1;
    for (const int s : {1, 2, 3, 6, 12, 24}) {
        step = s;
        if (months <= 12 * s)
            break;
    }
    int from = 0;
    if (step >= 3) {
        const int align = std::min(step, 12);
        while (from < months && (firstMonth.addMonths(from).month() - 1) % align != 0)
            ++from;
        if (step == 24 && from < months && firstMonth.addMonths(from).year() % 2 != 0 && from + 12 < months)
            from += 12;
    }
    x->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    for (int i = from; i < months; i += step)
        x->append(firstMonth.addMonths(i).toString(QStringLiteral("MM.yyyy")), i);
    x->setRange(-0.5, months - 0.5);
}

void showForecast(QWidget *view, const ForecastChart &f)
{
    auto *chartView = qobject_cast<QChartView *>(view);
    if (!chartView)
        return;
    auto *c = new QChart;
    QLocale locale(QLocale::Russian, QLocale::Russia);
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    c->setLocale(locale);
    c->setLocalizeNumbers(true);
    c->setTitle(f.title);
    c->legend()->setAlignment(Qt::AlignBottom);

    const int measured = int(f.measured.size());
    const int months = std::max(1, measured + f.projected);
    const auto line = [&f](int i) { return f.intercept + f.slope * i; };
    double low = 0;
    double high = 0;
    for (const double a : f.measured)
        high = std::max(high, a);
    if (measured > 0) {
        for (const double a : {line(0), line(months - 1)}) {
            low = std::min(low, a);
            high = std::max(high, a);
        }
    }
    if (f.limit)
        high = std::max(high, *f.limit);
    const ChartScale::Ticks ys = ChartScale::ticks(low, high, ChartScale::Rules{6, 0, 1e-9});

    // The projected months behind the lines, so that measured and projected stand apart.
    if (measured > 0 && f.projected > 0) {
        auto *upper = new QLineSeries;
        upper->append(measured - 0.5, ys.last);
        upper->append(months - 0.5, ys.last);
        auto *lower = new QLineSeries;
        lower->append(measured - 0.5, ys.first);
        lower->append(months - 0.5, ys.first);
        auto *ahead = new QAreaSeries(upper, lower);
        upper->setParent(ahead);
        lower->setParent(ahead);
        ahead->setName(QStringLiteral("Прогноз"));
        ahead->setColor(QColor(120, 160, 230, 40));
        ahead->setBorderColor(QColor(120, 160, 230, 140));
        c->addSeries(ahead);
    }
    if (f.limit) {
        auto *limit = new QLineSeries;
        limit->setName(f.limitName);
        limit->append(-0.5, *f.limit);
        limit->append(months - 0.5, *f.limit);
        limit->setPen(QPen(QColor(0, 110, 0), 2, Qt::DashDotLine));
        c->addSeries(limit);
    }
    if (measured > 0) {
        auto *fitted = new QLineSeries;
        fitted->setName(QStringLiteral("Тренд"));
        fitted->append(0, line(0));
        fitted->append(months - 1, line(months - 1));
        fitted->setPen(QPen(QColor(0, 70, 200), 1.5, Qt::DashLine));
        c->addSeries(fitted);
    }
    auto *values = new QLineSeries;
    values->setName(QStringLiteral("Нагрузка в ЧНН"));
    for (int i = 0; i < measured; ++i)
        values->append(i, f.measured.at(i));
    values->setPen(QPen(QColor(200, 0, 0), 2));
    values->setPointsVisible(measured <= 48);
    c->addSeries(values);

    auto *x = new QCategoryAxis;
    monthLabels(x, f.firstMonth, months);
    x->setTitleText(QStringLiteral("Месяц"));
    auto *y = new QValueAxis;
    y->setRange(ys.first, ys.last);
    y->setTickCount(int(std::lround((ys.last - ys.first) / ys.step)) + 1);
    y->setLabelFormat(QStringLiteral("%.2f"));
    y->setTitleText(QStringLiteral("Эрл"));
    c->addAxis(x, Qt::AlignBottom);
    c->addAxis(y, Qt::AlignLeft);
    for (QAbstractSeries *s : c->series()) {
        s->attachAxis(x);
        s->attachAxis(y);
    }
    QChart *old = chartView->chart();
    chartView->setChart(c);
    delete old;
}

const ChartParts parts = {resultScene, trafficView, asChartView, showTraffic, forecastView, showForecast};

} // namespace

const ChartParts *chartParts()
{
    return &parts;
}
