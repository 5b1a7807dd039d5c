#include "report/gui/ResultChart.h"

#include "report/FontSubstitutes.h"

#include "report/ChartScale.h"
#include "report/DateAxisTicks.h"
#include "report/DayNumber.h"
#include "data/ResultQuery.h"

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QFontMetrics>
#include <QGraphicsLayout>
#include <QLabel>
#include <QLegend>
#include <QLineSeries>
#include <QLinearGradient>
#include <QPainter>
#include <QStatusBar>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace {

constexpr int panelHeight = 281;
constexpr int statusHeight = 19;

} // namespace

namespace {

// Stands where the chart goes until the chart is built: its background, and after its first
// paint a call to build the chart.
class ChartPlaceholder : public QWidget
{
public:
    ChartPlaceholder(ResultChart *owner, QWidget *parent)
        : QWidget(parent)
        , m_owner(owner)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QLinearGradient gradient(0, 0, 0, height());
        gradient.setColorAt(0, QColor(133, 133, 133));
        gradient.setColorAt(1, Qt::white);
        painter.fillRect(rect(), gradient);
        if (!m_posted) {
            m_posted = true;
            QMetaObject::invokeMethod(m_owner, [owner = QPointer<ResultChart>(m_owner)] {
                if (owner)
                    owner->buildChart();
            }, Qt::QueuedConnection);
        }
    }

private:
    ResultChart *m_owner;
    bool m_posted = false;
};

} // namespace

ResultChart::ResultChart(QWidget *parent)
    : QFrame(parent)
    , m_xColumn(QStringLiteral("CDATE"))
{
    setFrameStyle(QFrame::WinPanel | QFrame::Raised);
    setFixedHeight(panelHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    m_status = new QStatusBar(this);
    m_status->setObjectName(QStringLiteral("Status"));
    m_status->setSizeGripEnabled(false);
    m_status->setFixedHeight(statusHeight);
    for (int i = 0; i < 2; ++i) {
        auto *label = new QLabel(m_status);
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setIndent(2);
        m_panels[i] = label;
    }
    m_panels[0]->setFixedWidth(200);
    m_status->addWidget(m_panels[0], 0);
    m_status->addWidget(m_panels[1], 1);

    // Laying out and drawing the chart costs as much as the rest of the main window: the
    // window shows first, with the chart's background in its place, and the chart follows.
    m_placeholder = new ChartPlaceholder(this, this);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->addWidget(m_placeholder, 1);
    m_layout->addWidget(m_status);
}

void ResultChart::buildChart()
{
    if (m_chart)
        return;
    m_chart = new QChart;
    m_chart->setTitle(QStringLiteral("Загруженность линии"));
    QFont titleFont(resolvedFontFamily(QStringLiteral("Arial")));
    titleFont.setPixelSize(11);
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

    m_axisHours = new QValueAxis(this);
    m_axisHours->setTitleText(QStringLiteral("Часы"));
    m_axisHours->setLabelFormat(QStringLiteral("%.9g"));
    m_axisHours->setTickType(QValueAxis::TicksDynamic);
    m_axisHours->setTickAnchor(0);
    m_axisHours->setTickInterval(1);
    m_axisHours->setRange(0, 23);
    m_axisHours->setMinorGridLineVisible(false);

    // Labels on the days DateAxisTicks picks, each under its own day; a date axis could
    // only divide its range evenly, which lands between days for most periods.
    m_axisDays = new QCategoryAxis(this);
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

    m_view = new QChartView(m_chart, this);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setRenderHint(QPainter::Antialiasing);
    m_view->setRubberBand(QChartView::NoRubberBand);
    m_view->setInteractive(false);
    m_view->setFocusPolicy(Qt::NoFocus);
    m_view->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    // Connected before the view takes its size: showing it may deliver its resize at once.
    connect(m_chart, &QGraphicsWidget::geometryChanged, this, &ResultChart::layoutChart);
    connect(m_chart, &QChart::plotAreaChanged, this, &ResultChart::updateXTicks);
    // The view takes the placeholder's place and size at once, so that the chart is laid
    // out for its real size from the start.
    m_view->setGeometry(m_placeholder->geometry());
    delete m_layout->replaceWidget(m_placeholder, m_view);
    delete m_placeholder;
    m_placeholder = nullptr;
    if (isVisible())
        m_view->show();
    layoutChart();
    reload();
    updateXTicks();
}

void ResultChart::setQuery(ResultQuery *query)
{
    if (m_query == query)
        return;
    if (m_query)
        disconnect(m_query, nullptr, this, nullptr);
    m_query = query;
    if (m_query) {
        connect(m_query, &ResultQuery::opened, this, &ResultChart::reload);
        connect(m_query, &ResultQuery::closed, this, &ResultChart::reload);
    }
    reload();
}

void ResultChart::switchToHours()
{
    m_xColumn = QStringLiteral("hon");
    useBottomAxis(false);
}

void ResultChart::switchToDays()
{
    m_xColumn = QStringLiteral("CDate");
    useBottomAxis(true);
}

void ResultChart::useBottomAxis(bool dates)
{
    const bool changed = dates != m_xIsDate;
    m_xIsDate = dates;
    if (!m_chart)
        return; // built with the axis chosen last, and the query's rows
    if (changed) {
        QAbstractAxis *from = dates ? static_cast<QAbstractAxis *>(m_axisHours) : m_axisDays;
        QAbstractAxis *to = dates ? static_cast<QAbstractAxis *>(m_axisDays) : m_axisHours;
        m_chart->removeAxis(from);
        from->setParent(this);
        m_chart->addAxis(to, Qt::AlignBottom);
        for (QLineSeries *s : m_series)
            s->attachAxis(to);
    }
    // Normally the query is closed here; if not, show its rows the new way.
    if (m_query && m_query->isOpen())
        reload();
}

QString ResultChart::bottomAxisTitle() const
{
    built();
    return m_xIsDate ? m_axisDays->titleText() : m_axisHours->titleText();
}

QLineSeries *ResultChart::series(int series) const
{
    built();
    return series >= 0 && series < 3 ? m_series[series] : nullptr;
}

QList<QPointF> ResultChart::points(int series) const
{
    built();
    return series >= 0 && series < 3 ? m_series[series]->points() : QList<QPointF>();
}

void ResultChart::reload()
{
    if (!m_chart)
        return; // the chart reads the rows when it is built
    ChartScale::Lines lines;
    if (m_query && m_query->isOpen()) {
        const int columns[3] = {m_query->columnIndex(m_xColumn), m_query->columnIndex(QStringLiteral("I")),
                                m_query->columnIndex(QStringLiteral("O"))};
        const int rows = columns[0] < 0 ? 0 : m_query->rowCount();
        // Reads by index: the query's current row stays where it is.
        lines = ChartScale::lines(rows, m_xIsDate,
                                  [&](int row, int column) { return m_query->value(row, columns[column]); });
    }
    m_series[In]->replace(lines.in);
    m_series[Out]->replace(lines.out);
    m_series[Total]->replace(lines.total);
    fitAxes(lines);
}

void ResultChart::fitAxes(const ChartScale::Lines &lines)
{
    ChartScale::Fit fit;
    if (!ChartScale::fit(lines, &fit))
        return; // nothing to fit: the axes keep their last ranges
    m_axisY->setTickInterval(fit.y.step);
    m_axisY->setRange(fit.y.first, fit.y.last);
    if (m_xIsDate)
        m_axisDays->setRange(fit.xMin, fit.xMax);
    else
        m_axisHours->setRange(fit.xMin, fit.xMax);
    updateXTicks();
}

// Labels at least one label's width apart.
void ResultChart::updateXTicks()
{
    double plotWidth = m_chart->plotArea().width();
    if (plotWidth <= 0)
        plotWidth = std::max(100.0, width() * 0.8);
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
void ResultChart::updateDayLabels(double plotWidth)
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
void ResultChart::layoutChart()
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
    legend->setGeometry(QRectF(size.width() - legendWidth - 4, size.height() * 0.12,
                               legendWidth, legendHeight));
    legend->update();
    const int vertical = int(std::lround(size.height() * 0.05));
    m_chart->setMargins(QMargins(4, vertical, int(std::ceil(legendWidth)) + 12, vertical));
    m_inLayout = false;
}

void ResultChart::setPanelText(int panel, const QString &text)
{
    if (panel >= 0 && panel < 2)
        m_panels[panel]->setText(text);
}

QChart *ResultChart::chart() const
{
    built();
    return m_chart;
}

QChartView *ResultChart::chartView() const
{
    built();
    return m_view;
}

void ResultChart::built() const
{
    const_cast<ResultChart *>(this)->buildChart();
}

QString ResultChart::panelText(int panel) const
{
    return panel >= 0 && panel < 2 ? m_panels[panel]->text() : QString();
}

void ResultChart::repaintStatus()
{
    m_status->repaint();
}
