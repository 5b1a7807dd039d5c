// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/gui/ResultChart.h"

#include "data/ResultQuery.h"
#include "report/ChartScale.h"
#include "report/DayNumber.h"
#include "report/gui/ChartPictures.h"
#include "report/gui/ChartView.h"

#include <QDate>
#include <QLabel>
#include <QStatusBar>
#include <QVBoxLayout>

namespace {

// The frame and the status bar are taken out of this height; the chart view gets what is left.
constexpr int panelHeight = 281;
constexpr int statusHeight = 19;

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

    m_view = new ChartView(this);
    m_view->setObjectName(QStringLiteral("chartView"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->addWidget(m_view, 1);
    m_layout->addWidget(m_status);
    // Before any row: yesterday to today, or the hours of a day.
    const double today = double(DayNumber::fromDate(QDate::currentDate()));
    // Must be set before reload(), which falls back on this range while there are no points to
    // fit.
    m_days = QPointF(today - 1, today);
    reload();
}

ResultChart::~ResultChart() = default;

void ResultChart::setQuery(ResultQuery *query)
{
    // Setting the same query again must not connect its signals twice, or each opening would
    // reload the chart twice.
    if (m_query == query)
        return;
    if (m_query)
        disconnect(m_query, nullptr, this, nullptr);
    m_query = query;
    if (m_query) {
        connect(m_query, &ResultQuery::opened, this, &ResultChart::reload);
        connect(m_query, &ResultQuery::closed, this, &ResultChart::reload);
    }
    // Shows the rows of a query that is already open, and empties the chart for a null one.
    reload();
}

void ResultChart::switchToHours()
{
    // The column must be set before useBottomAxis(), which reloads the rows and reads X from it.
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
    // The rows the new way: normally none, as the query is closed while its report runs; the
    // chart is painted meanwhile and must show the new axis alone.
    reload();
}

QString ResultChart::bottomAxisTitle() const
{
    return picture().xTitle;
}

QList<QPointF> ResultChart::points(int series) const
{
    // Read back from the picture in the view, so there is no second copy of the points to keep in
    // step.
    const QVector<ChartLine> &lines = picture().lines;
    if (series < 0 || series >= lines.size())
        return {};
    return QList<QPointF>(lines.at(series).points.cbegin(), lines.at(series).points.cend());
}

const ChartPicture &ResultChart::picture() const
{
    return m_view->picture();
}

const ChartLayout &ResultChart::chartLayout() const
{
    return m_view->layout();
}

// Builds the whole picture anew from the query's rows. With no query, or a closed one, the lines
// stay empty and the picture is still replaced, which clears the old lines and shows the current
// kind of axis.
void ResultChart::reload()
{
    ChartScale::Lines lines;
    if (m_query && m_query->isOpen()) {
        // Position 0 is X, 1 incoming and 2 outgoing. ChartScale::lines() asks for columns by
        // these positions, and the lambda turns them into the query's own indexes.
        const int columns[3] = {m_query->columnIndex(m_xColumn), m_query->columnIndex(QStringLiteral("I")),
                                m_query->columnIndex(QStringLiteral("O"))};
        // Without the X column no row can be placed, so none is read.
        const int rows = columns[0] < 0 ? 0 : m_query->rowCount();
        // Reads by index: the query's current row stays where it is.
        lines = ChartScale::lines(rows, m_xIsDate,
                                  [&](int row, int column) { return m_query->value(row, columns[column]); });
    }
    ChartScale::Fit fit;
    // A reference, so that a new fit is stored in the member for the current kind of axis.
    // Switching from days to hours and back thus finds each range as it was left, while the Y
    // ticks are shared by both.
    QPointF &x = m_xIsDate ? m_days : m_hours;
    if (ChartScale::fit(lines, &fit)) {
        x = QPointF(fit.xMin, fit.xMax);
        m_y = fit.y;
    } // else nothing to fit: the axes keep their last ranges
    m_view->setPicture(ChartPictures::result(lines, m_xIsDate, x.x(), x.y(), m_y));
}

void ResultChart::setPanelText(int panel, const QString &text)
{
    if (panel >= 0 && panel < 2)
        m_panels[panel]->setText(text);
}

QString ResultChart::panelText(int panel) const
{
    return panel >= 0 && panel < 2 ? m_panels[panel]->text() : QString();
}

void ResultChart::repaintStatus()
{
    m_status->repaint();
}
