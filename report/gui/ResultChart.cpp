// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/gui/ResultChart.h"

#include "print/FontSubstitutes.h"

#include "report/ChartScale.h"
#include "data/ResultQuery.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QStatusBar>
#include <QVBoxLayout>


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

ResultChart::~ResultChart() = default;

void ResultChart::buildChart()
{
    if (m_tried)
        return;
    m_tried = true;
    const ChartParts *parts = chartParts();
    QFont titleFont(resolvedFontFamily(QStringLiteral("Arial")));
    titleFont.setPixelSize(11);
    m_scene.reset(parts->resultScene(this, titleFont, m_xIsDate));
    QWidget *view = m_scene->viewWidget();
    // The view takes the placeholder's place and size at once, so that the chart is laid
    // out for its real size from the start.
    view->setGeometry(m_placeholder->geometry());
    delete m_layout->replaceWidget(m_placeholder, view);
    delete m_placeholder;
    m_placeholder = nullptr;
    if (isVisible())
        view->show();
    m_scene->layoutChart();
    reload();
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
    m_xIsDate = dates;
    if (!m_scene)
        return; // built with the axis chosen last, and the query's rows
    m_scene->useBottomAxis(dates);
    // The rows the new way: normally none, as the query is closed while its report runs; the
    // chart is painted meanwhile and must show the new axis alone.
    reload();
}

QString ResultChart::bottomAxisTitle() const
{
    built();
    return m_scene ? m_scene->bottomAxisTitle() : QString();
}

QLineSeries *ResultChart::series(int series) const
{
    built();
    return m_scene ? m_scene->series(series) : nullptr;
}

QList<QPointF> ResultChart::points(int series) const
{
    built();
    return m_scene ? m_scene->points(series) : QList<QPointF>();
}

void ResultChart::reload()
{
    if (!m_scene)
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
    m_scene->setLines(lines);
}

void ResultChart::setPanelText(int panel, const QString &text)
{
    if (panel >= 0 && panel < 2)
        m_panels[panel]->setText(text);
}

QChart *ResultChart::chart() const
{
    built();
    return m_scene ? m_scene->chart() : nullptr;
}

QChartView *ResultChart::chartView() const
{
    built();
    return m_scene ? m_scene->chartView() : nullptr;
}

QWidget *ResultChart::chartWidget() const
{
    built();
    return m_scene ? m_scene->viewWidget() : m_placeholder;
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
