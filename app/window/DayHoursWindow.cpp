// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window/DayHoursWindow.h"

#include "app/window/TableSaver.h"
#include "data/ErrorDisplay.h"
#include "data/ResultGridModel.h"
#include "data/ResultQuery.h"
#include "data/TDMC.h"
#include "print/PrintReports.h"
#include "print/gui/ReportViewer.h"
#include "report/DayCounter.h"
#include "report/DayNumber.h"
#include "report/FilterTexts.h"
#include "print/FontSubstitutes.h"
#include "report/gui/ResultChart.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// What the report is made of besides the day, for the window's heading.
QString heading(const ReportChoices &c, const QString &company)
{
    QStringList parts;
    // Left out when empty, since join() would otherwise begin the list with a bare separator.
    if (!company.isEmpty())
        parts << company;
    parts << FilterTexts::of(c);
    parts << (c.callCount ? QStringLiteral("по звонкам") : QStringLiteral("по длительности"));
    // Both texts go in by one arg() call, so a "%1" or "%2" within a company's name or a filter is
    // not taken for a place mark.
    return QStringLiteral("Суточный отчёт за %1: %2").arg(DayNumber::text(c.firstDay), parts.join(QStringLiteral("; ")));
}

} // namespace

// Sets up the session and the widgets but queries nothing for the table; that is left to run().
// m_session and m_reports are given m_result, and members are initialised in the order of their
// declaration, so m_result has to be declared before them.
DayHoursWindow::DayHoursWindow(const ReportChoices &report, qint64 day, TDMC *dmc, ErrorDisplay *errors,
                               QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_dmc(dmc)
    , m_errors(errors)
    , m_result(new ResultQuery(this))
    , m_session(dmc, m_result)
    , m_model(new ResultGridModel(this))
    , m_reports(std::make_unique<PrintReports>(m_result))
{
    // Has to come before the heading is made, which reads the choices back from the session and
    // not from the report passed in.
    m_session.begin(dayChoices(report, day));
    const ReportChoices &choices = m_session.choices();
    setObjectName(QStringLiteral("DayHoursWindow"));
    // Esc closes it, as it does a dialog.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Works whichever widget of the window has the focus.
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
    // Closing deletes the window, so it has to be created with new, and a pointer to it is not to
    // be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Часы дня %1").arg(DayNumber::text(day)));
    // The main window's look: its font and button-face background.
    QFont f(resolvedFontFamily(QStringLiteral("MS Sans Serif")));
    f.setPixelSize(11);
    setFont(f);
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    resize(700, 600);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *top = new QVBoxLayout;
    top->setContentsMargins(8, 8, 8, 6);
    top->setSpacing(6);
    layout->addLayout(top, 1);

    auto *headRow = new QHBoxLayout;
    title = new QLabel(heading(choices, m_session.companyName(choices.companyKey)), this);
    title->setObjectName(QStringLiteral("title"));
    title->setWordWrap(true);
    QFont bold = f;
    bold.setBold(true);
    title->setFont(bold);
    headRow->addWidget(title, 1);
    printButton = new QPushButton(QStringLiteral("Печать"), this);
    printButton->setObjectName(QStringLiteral("printButton"));
    printButton->setFixedSize(89, 25);
    headRow->addWidget(printButton, 0, Qt::AlignTop);
    top->addLayout(headRow);

    grid = new QTableView(this);
    grid->setObjectName(QStringLiteral("grid"));
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Tab then leaves the grid for the next widget instead of going from cell to cell.
    grid->setTabKeyNavigation(false);
    grid->verticalHeader()->setDefaultSectionSize(17);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setDefaultSectionSize(64);
    // The model and the chart below are tied to the same m_result here, before it has been run, so
    // run() need not hand the rows to either of them.
    m_model->setQuery(m_result);
    grid->setModel(m_model);
    top->addWidget(grid, 1);

    auto *totalsRow = new QHBoxLayout;
    totalsRow->setSpacing(24);
    lblInfoDays = new QLabel(this);
    lblInfoDays->setObjectName(QStringLiteral("lblInfoDays"));
    QFont infoFont = bold;
    infoFont.setPixelSize(12);
    lblInfoDays->setFont(infoFont);
    lblInfoDays->setForegroundRole(QPalette::Highlight);
    totalsRow->addWidget(lblInfoDays);
    lblTotalIn = new QLabel(QStringLiteral("Всего входящих:"), this);
    lblTotalIn->setObjectName(QStringLiteral("lblTotalIn"));
    totalsRow->addWidget(lblTotalIn);
    lblTotalOut = new QLabel(QStringLiteral("Всего исходящих:"), this);
    lblTotalOut->setObjectName(QStringLiteral("lblTotalOut"));
    totalsRow->addWidget(lblTotalOut);
    totalsRow->addStretch(1);
    top->addLayout(totalsRow);

    chart = new ResultChart(this);
    chart->setObjectName(QStringLiteral("chart"));
    chart->setQuery(m_result);
    chart->switchToHours();
    // A stretch of 0 against the 1 of the upper part: extra height goes to the grid, not to the
    // chart.
    layout->addWidget(chart, 0);

    // The grid's current row is the result's current row.
    connect(m_result, &ResultQuery::currentRowChanged, this,
            [this](int row) { grid->setCurrentIndex(m_model->index(row, 0)); });
    connect(printButton, &QPushButton::clicked, this, [this] { print(); });
}

// Defined where PrintReports is a complete type, which std::unique_ptr needs to delete it.
DayHoursWindow::~DayHoursWindow() = default;

// Works on a copy, so the filters, the company and the choice of calls or duration carry over from
// the report, and the report itself is untouched. The same day at both ends makes a period of one
// day.
ReportChoices DayHoursWindow::dayChoices(const ReportChoices &report, qint64 day)
{
    ReportChoices c = report;
    c.kind = ReportChoices::HourOfDay;
    c.firstDay = day;
    c.lastDay = day;
    // Completing keeps the end of the day as the report asked it; a day before today runs
    // to 23:59:59.
    return c;
}

// Returns true when the statement has run, even if there are no totals to show. A lost connection,
// refused filters, and an execution that failed or was stopped give false, and a message is shown
// here except after a stop.
bool DayHoursWindow::run()
{
    QString why;
    QString notice;
    if (!m_dmc->refreshConnection(&why, &notice)) {
        m_errors->showMessage(why.isEmpty() ? QStringLiteral("Нет подключения к базе данных.") : why);
        return false;
    }
    // Panel 0 of the chart carries the connection's notice, and panel 1 the row count further
    // down.
    if (!notice.isEmpty())
        chart->setPanelText(0, notice);
    const Statement &st = m_session.statement();
    // Filters the builder refused are told before anything is executed.
    if (!st.bindError.isEmpty()) {
        m_errors->showDbError(DbError{st.bindError, QString()});
        return false;
    }
    const ReportRun::Outcome out = m_session.execute();
    if (!out.ran) {
        // Stopped from the main window, which says so; a time limit or a failure is told here.
        m_stopped = out.error.stop == DbError::Stop::Stopped;
        if (!m_stopped)
            m_errors->showDbError(out.error);
        return false;
    }
    // finished() is an optional, dereferenced here since the test of out.ran has been passed. The
    // caption follows the choices of the report that ran.
    lblInfoDays->setText(DayCounter::shownCaption(m_session.finished()->dayCaption,
                                                  m_session.finished()->choices.callCount));
    chart->setPanelText(1, out.rowCount);
    // Without totals the two labels keep their bare captions and no row is chosen. With them,
    // setting the current row emits currentRowChanged, and the connection made in the constructor
    // moves the grid to that row.
    if (out.totals) {
        lblTotalIn->setText(out.totals->totalIn);
        lblTotalOut->setText(out.totals->totalOut);
        // The walk over the rows ends on the last one, as in the main window.
        m_result->setCurrentRow(m_result->rowCount() - 1);
    }
    return true;
}

void DayHoursWindow::print()
{
    // Keeps a second click from starting another printout while showReport() has not yet returned.
    if (m_busy)
        return;
    m_busy = true;
    // Printed as the report that ran; until it has, as the day's choices.
    const std::optional<FinishedReport> &finished = m_session.finished();
    // The same kind that dayChoices() puts into the choices, so the printed form matches the rows
    // in m_result.
    Report &report = m_reports->choose(ReportChoices::HourOfDay);
    PrintReports::setVariables(report, finished ? finished->title : PageTitle::of(m_session.choices()));
    // A form that could not be loaded is told in place of opening the viewer; both ways go on to
    // clear m_busy, without which the button would stay dead.
    if (!m_reports->loadError.isEmpty())
        m_errors->showMessage(m_reports->loadError);
    else
        ReportViewer::showReport(report, this, *m_errors, m_dmc->settings(),
                                 TableSaver::reportName(finished ? finished->choices : m_session.choices()));
    m_busy = false;
}
