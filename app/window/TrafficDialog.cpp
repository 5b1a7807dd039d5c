// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window/TrafficDialog.h"

#include "data/DatabaseThread.h"

#include "app/window/TableSaver.h"

#include "data/ErrorDisplay.h"
#include "data/TDMC.h"
#include "print/PrintReports.h"
#include "print/gui/ReportViewer.h"
#include "report/Clock.h"
#include "report/DayNumber.h"
#include "report/FilterTexts.h"
#include "report/ReportSession.h"
#include "report/gui/ChartPictures.h"
#include "report/gui/ChartView.h"
#include "report/traffic/LossTarget.h"
#include "report/traffic/TrafficOutput.h"
#include "report/traffic/TrafficRun.h"
#include "report/traffic/TrafficSummary.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The comparisons offered: weeks back, so that weekdays stay aligned.
constexpr int comparisonWeeks[] = {4, 52};

// Shared by the summary and the trunk table: both only display figures, so editing and selection
// are off and the row numbers are hidden.
QTableWidget *readOnlyTable(QWidget *parent, const char *name)
{
    auto *t = new QTableWidget(parent);
    t->setObjectName(QLatin1String(name));
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionMode(QAbstractItemView::NoSelection);
    t->verticalHeader()->hide();
    t->verticalHeader()->setDefaultSectionSize(20);
    return t;
}

// The table takes ownership of the item and deletes the one it replaces, so showFigures() can
// refill the same cells again and again without clearing them first.
void setCell(QTableWidget *t, int row, int column, const QString &text, bool number)
{
    auto *item = new QTableWidgetItem(text);
    if (number)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    t->setItem(row, column, item);
}

QString periodText(const ReportChoices &c)
{
    return DayNumber::text(c.firstDay) + QStringLiteral(" – ") + DayNumber::text(c.lastDay);
}

} // namespace

// The session must already hold a finished report, because finished() is dereferenced here without
// a test. The constructor only builds and connects the controls; the tables, notes and chart stay
// empty until run() has its figures.
TrafficDialog::TrafficDialog(const ReportSession &session, TDMC *dmc, ErrorDisplay *errors, PrintReports *reports,
                             QWidget *parent)
    : QDialog(parent)
    , m_session(session)
    , m_choices(session.finished()->choices)
    , m_dmc(dmc)
    , m_errors(errors)
    , m_reports(reports)
{
    setObjectName(QStringLiteral("TrafficDialog"));
    setWindowTitle(QStringLiteral("Анализ нагрузки"));
    resize(1100, 760);

    auto *layout = new QVBoxLayout(this);
    const QStringList filters = FilterTexts::of(m_choices);
    // Filters follow the period after a semicolon, separated by commas; without filters the title
    // is the period alone.
    title = new QLabel(QStringLiteral("Период %1%2").arg(periodText(m_choices),
                                                         filters.isEmpty() ? QString()
                                                                           : QStringLiteral("; ") + filters.join(QStringLiteral(", "))),
                       this);
    title->setObjectName(QStringLiteral("title"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);

    auto *middle = new QHBoxLayout;
    summary = readOnlyTable(this, "summary");
    summary->setColumnCount(4);
    summary->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    summary->horizontalHeader()->setStretchLastSection(true);
    // No scroll bar is needed because showFigures() sets a minimum width that holds the visible
    // columns.
    summary->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    middle->addWidget(summary, 0);
    chart = new ChartView(this);
    chart->setObjectName(QStringLiteral("chart"));
    chart->setMinimumSize(420, 300);
    middle->addWidget(chart, 1);
    layout->addLayout(middle, 3);

    auto *controls = new QHBoxLayout;
    auto *lossLabel = new QLabel(QStringLiteral("Допустимые потери, %:"), this);
    controls->addWidget(lossLabel);
    // The field starts with the target that the first run will use, so the text and the figures
    // agree from the beginning.
    lossTarget = new QLineEdit(TrafficSummary::percent(m_lossTarget), this);
    lossTarget->setObjectName(QStringLiteral("lossTarget"));
    lossTarget->setMaximumWidth(70);
    lossLabel->setBuddy(lossTarget);
    controls->addWidget(lossTarget);
    lossTargetHint = new QLabel(this);
    lossTargetHint->setObjectName(QStringLiteral("lossTargetHint"));
    lossTargetHint->setStyleSheet(QStringLiteral("QLabel { color: #b00000; }"));
    controls->addWidget(lossTargetHint);
    controls->addSpacing(24);
    compare = new QCheckBox(QStringLiteral("Сравнить с периодом"), this);
    compare->setObjectName(QStringLiteral("compare"));
    controls->addWidget(compare);
    compareWeeks = new QComboBox(this);
    compareWeeks->setObjectName(QStringLiteral("compareWeeks"));
    // The item's data is the number of weeks, which earlierWeeks() reads for the statement and as
    // the cache key. The item's text also serves as the heading of the comparison column.
    compareWeeks->addItem(QStringLiteral("4 недели ранее"), 4);
    compareWeeks->addItem(QStringLiteral("52 недели ранее"), 52);
    controls->addWidget(compareWeeks);
    controls->addStretch(1);
    layout->addLayout(controls);

    notes = new QLabel(this);
    notes->setObjectName(QStringLiteral("notes"));
    notes->setWordWrap(true);
    layout->addWidget(notes);

    auto *trunkTitle = new QLabel(QStringLiteral("По транкам"), this);
    trunkTitle->setFont(bold);
    layout->addWidget(trunkTitle);
    trunks = readOnlyTable(this, "trunks");
    const QStringList columns = TrafficSummary::trunkColumns();
    trunks->setColumnCount(int(columns.size()));
    trunks->setHorizontalHeaderLabels(columns);
    trunks->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    trunks->horizontalHeader()->setStretchLastSection(true);
    trunks->horizontalHeader()->setMinimumSectionSize(40);
    // Titles wrap at their words, up to four lines.
    trunks->horizontalHeader()->setFixedHeight(4 * trunks->horizontalHeader()->fontMetrics().lineSpacing() + 8);
    trunks->horizontalHeader()->setDefaultAlignment(Qt::Alignment(Qt::AlignCenter | Qt::TextWordWrap));
    layout->addWidget(trunks, 2);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    saveButton = new QPushButton(QStringLiteral("Сохранить таблицу…"), this);
    saveButton->setObjectName(QStringLiteral("saveButton"));
    buttons->addWidget(saveButton);
    printButton = new QPushButton(QStringLiteral("Печать"), this);
    printButton->setObjectName(QStringLiteral("printButton"));
    buttons->addWidget(printButton);
    closeButton = new QPushButton(QStringLiteral("Закрыть"), this);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    buttons->addWidget(closeButton);
    layout->addLayout(buttons);
    // No default button: Enter in the loss target counts again, it does not save.
    for (QPushButton *b : {saveButton, printButton, closeButton}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    // textEdited fires for the operator's typing only, not for setText(), so the figures follow
    // each keystroke. Enter passes the same text through the same method.
    connect(lossTarget, &QLineEdit::textEdited, this, [this](const QString &t) { lossTargetEdited(t); });
    connect(lossTarget, &QLineEdit::returnPressed, this, [this] { lossTargetEdited(lossTarget->text()); });
    connect(compare, &QCheckBox::toggled, this, [this] { comparisonChanged(); });
    // With the box unticked a new distance changes nothing on screen, so no statement is run until
    // the comparison is asked for.
    connect(compareWeeks, &QComboBox::currentIndexChanged, this, [this] {
        if (compare->isChecked())
            comparisonChanged();
    });
    connect(saveButton, &QPushButton::clicked, this, [this] { save(); });
    connect(printButton, &QPushButton::clicked, this, [this] { print(); });
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);
}

// Runs the traffic statement for one period, either the dialog's own or an earlier one. On false
// *result is left as it was, and the failure has been shown here unless the statement was stopped,
// so callers show no message of their own.
bool TrafficDialog::runFor(const ReportChoices &choices, TrafficResult *result)
{
    QString why;
    // The connection is checked before the run is counted or any control is disabled, so this
    // early return has nothing to restore.
    if (!m_dmc->refreshConnection(&why)) {
        m_errors->showMessage(why.isEmpty() ? QStringLiteral("Нет подключения к базе данных.") : why);
        return false;
    }
    TrafficRun::Options options;
    options.lossTarget = m_lossTarget;
    options.channels = m_dmc->settings().trunkChannels;
    ++m_runs;
    // The dialog stays responsive while the statement runs; its choices wait for the figures.
    compare->setEnabled(false);
    compareWeeks->setEnabled(false);
    const TrafficRun::Outcome out = TrafficRun::run(QString(), choices, options);
    // Restored before the outcome is looked at, so a failed or stopped statement does not leave
    // the comparison controls disabled.
    compare->setEnabled(true);
    compareWeeks->setEnabled(true);
    if (!out.ran) {
        // Every failure is noted with the data module, a stop included; only the message box is
        // left out for a stop.
        m_dmc->noteError(out.error);
        // Stopped by closing the dialog or from the main window, which says so.
        if (out.error.stop != DbError::Stop::Stopped)
            m_errors->showDbError(out.error);
        return false;
    }
    *result = out.result;
    return true;
}

bool TrafficDialog::run()
{
    if (!runFor(m_choices, &m_result))
        return false;
    // Set only after the dialog's own period has succeeded. A comparison run does not move it, so
    // the printed moment stays that of the main analysis.
    m_ranAt = Clock::now();
    showFigures();
    return true;
}

// m_result stays as the statement returned it, and the current loss target is applied anew at each
// call. That is why a new target needs no further statement.
TrafficResult TrafficDialog::result() const
{
    return TrafficSummary::withLossTarget(m_result, m_lossTarget);
}

int TrafficDialog::earlierWeeks() const
{
    return compareWeeks->currentData().toInt();
}

// Empty when the box is unticked, and also when it is ticked but the chosen distance has no
// figures yet, as while its statement is still running. Callers must handle both as no comparison.
std::optional<TrafficResult> TrafficDialog::earlier() const
{
    if (!compare->isChecked())
        return std::nullopt;
    const auto it = m_earlier.find(earlierWeeks());
    if (it == m_earlier.end())
        return std::nullopt;
    // The same target as in result(), so that the two periods are judged alike.
    return TrafficSummary::withLossTarget(it->second, m_lossTarget);
}

// A bare number is read as a percentage, so "1" means one percent. While the text is not a valid
// target, the hint is shown and the figures keep the last valid one.
void TrafficDialog::lossTargetEdited(const QString &text)
{
    const std::optional<double> target = LossTarget::parse(text, LossTarget::Bare::Percent);
    if (!target) {
        lossTargetHint->setText(QStringLiteral("Введите число больше 0 и меньше 100"));
        return;
    }
    lossTargetHint->clear();
    m_lossTarget = *target;
    showFigures();
}

void TrafficDialog::reject()
{
    // Closed while an earlier period's statement runs: that stops too.
    DatabaseThread::stop();
    QDialog::reject();
}

// Each distance is queried at most once successfully: its result is kept in m_earlier under the
// number of weeks. Ticking the box again, or going from 4 weeks to 52 and back, then only redraws.
void TrafficDialog::comparisonChanged()
{
    if (compare->isChecked()) {
        const int weeks = earlierWeeks();
        if (m_earlier.find(weeks) == m_earlier.end()) {
            TrafficResult r;
            if (!runFor(TrafficRun::earlier(m_choices, weeks), &r)) {
                // Without the blocker, unticking the box would emit toggled and enter this method
                // again. The redraw is done explicitly below, and as nothing was stored, the next
                // tick tries the statement again.
                const QSignalBlocker block(compare);
                compare->setChecked(false);
                showFigures();
                return;
            }
            m_earlier.emplace(weeks, r);
        }
    }
    showFigures();
}

// Redraws everything from the stored results without touching the database. It is called after a
// run, a new loss target or a changed comparison, so it must leave no trace of the previous state:
// row counts, hidden columns, notes and widths are all set anew.
void TrafficDialog::showFigures()
{
    const TrafficResult now = result();
    const std::optional<TrafficResult> before = earlier();
    // Points into the local `before`, so it must not be kept beyond this call. Null means no
    // comparison throughout the method.
    const TrafficResult *b = before ? &*before : nullptr;

    const QVector<TrafficSummary::Line> lines = TrafficSummary::lines(now, b);
    summary->setRowCount(int(lines.size()));
    const QString beforeTitle = compareWeeks->currentText();
    summary->setHorizontalHeaderLabels(
        {QStringLiteral("Показатель"), QStringLiteral("За период"), beforeTitle, QStringLiteral("Изменение")});
    for (int i = 0; i < lines.size(); ++i) {
        setCell(summary, i, 0, lines.at(i).label, false);
        setCell(summary, i, 1, lines.at(i).now, true);
        setCell(summary, i, 2, lines.at(i).earlier, true);
        setCell(summary, i, 3, lines.at(i).change, true);
    }
    // The comparison columns are filled in any case and only hidden here, so the column numbers
    // stay the same in both states.
    summary->setColumnHidden(2, !b);
    summary->setColumnHidden(3, !b);
    // Wide enough for every label and figure, with or without the comparison.
    summary->resizeColumnsToContents();
    // The frame on both sides plus 8 pixels, then each visible column plus 8. With a frame of 1
    // and two visible columns of 150 and 80, that is 10 + 158 + 88 = 256.
    int width = 2 * summary->frameWidth() + 8;
    for (int c = 0; c < summary->columnCount(); ++c) {
        if (!summary->isColumnHidden(c))
            width += summary->columnWidth(c) + 8;
    }
    summary->setMinimumWidth(width);

    // The first note is always there; the others join it only when they have something to say, one
    // per line.
    QStringList noteLines{TrafficSummary::carriedNote()};
    if (!TrafficSummary::recordsNote(now).isEmpty())
        noteLines << TrafficSummary::recordsNote(now);
    if (!TrafficSummary::overChannelsLegend(now).isEmpty())
        noteLines << TrafficSummary::overChannelsLegend(now);
    // The earlier period is derived again from the choices by the same call that
    // comparisonChanged() used for the statement, so the dates named here are the ones that were
    // counted.
    if (b)
        noteLines << QStringLiteral("Для сравнения: %1, %2, дни недели совпадают.")
                         .arg(periodText(TrafficRun::earlier(m_choices, earlierWeeks())), beforeTitle);
    notes->setText(noteLines.join(QLatin1Char('\n')));

    const QVector<QStringList> rows = TrafficSummary::trunkRows(now);
    trunks->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        // Columns 0 and 2 are aligned as text, the rest to the right as figures. A change in the
        // order of trunkColumns() has to be followed here, and in the tooltip's column 1 below.
        for (int c = 0; c < rows.at(r).size(); ++c)
            setCell(trunks, r, c, rows.at(r).at(c), c != 0 && c != 2);
        // The mark beside the channels says why on the pointer.
        if (now.trunks.at(r).overChannels) {
            // The row number serves both the table and now.trunks, so trunkRows() must return its
            // rows in the order of that list. The note is turned into a sentence with a capital
            // first letter and a full stop.
            const QString why = TrafficSummary::overChannelsNote();
            trunks->item(r, 1)->setToolTip(why.left(1).toUpper() + why.mid(1) + QLatin1Char('.'));
        }
    }
    // Each column as wide as its cells and the longest word of its title.
    const QFontMetrics titleFont = trunks->horizontalHeader()->fontMetrics();
    const QFontMetrics cellFont = trunks->fontMetrics();
    for (int c = 0; c < trunks->columnCount(); ++c) {
        // For example, with the widest cell at 52 pixels and the longest title word at 70, the
        // column first gets 66 and then 84. The 14 pixels are room around the text.
        int width = 0;
        // Every cell is expected to have an item, since item() gives null for an empty one. Each
        // row from trunkRows() must therefore have as many texts as there are columns.
        for (int r = 0; r < trunks->rowCount(); ++r)
            width = std::max(width, cellFont.horizontalAdvance(trunks->item(r, c)->text()) + 14);
        // Measured word by word because the titles wrap at spaces; a whole title on one line would
        // make the columns far wider than their figures need.
        for (const QString &word : trunks->horizontalHeaderItem(c)->text().split(QLatin1Char(' ')))
            width = std::max(width, titleFont.horizontalAdvance(word) + 14);
        trunks->setColumnWidth(c, width);
    }
    showChart(now, b);
}

// Both results already carry the current loss target. The busy hour in the title is that of the
// dialog's own period, not of the earlier one.
void TrafficDialog::showChart(const TrafficResult &now, const TrafficResult *before)
{
    chart->setPicture(ChartPictures::traffic(
        QStringLiteral("Нагрузка по часам суток, Эрл; ЧНН %1").arg(TrafficSummary::busyHour(now.busyHour)), now, before));
}

// The results are taken through earlier() and result(), as on screen, so the page has the current
// loss target and, if one is shown, the comparison. No statement is run for printing.
void TrafficDialog::print()
{
    const std::optional<TrafficResult> before = earlier();
    const TrafficResult now = result();
    // The page names the company and the moment of the analysis, whatever the main window's
    // boxes say now.
    Report &report = m_reports->traffic(m_choices, now, before ? &*before : nullptr, earlierWeeks(),
                                        m_session.companyName(m_choices.companyKey), m_ranAt);
    // The template's load error can be read only after traffic() has been called; with an error
    // the report is not shown.
    if (!m_reports->loadError.isEmpty()) {
        m_errors->showMessage(m_reports->loadError);
        return;
    }
    ReportViewer::showReport(report, this, *m_errors, m_dmc->settings(), TableSaver::trafficName(m_choices));
}

// The tables as shown: the summary, the hour profile and the trunk table, with the choices.
void TrafficDialog::save()
{
    const std::optional<TrafficResult> before = earlier();
    const TrafficResult now = result();
    // Empty without a comparison, and decided by the result rather than the tick box, so the
    // parameters do not name a period that has no figures.
    const QString comparison = before ? compareWeeks->currentText() : QString();
    const TableExport::Book book = TrafficOutput::book(
        now, before ? &*before : nullptr, comparison,
        TrafficOutput::parameters(m_choices, m_session.companyName(m_choices.companyKey), m_lossTarget,
                                  comparison));
    // The CSV kinds get only the hour and trunk tables of the dialog's own period. The comparison
    // and the list of choices are passed in the workbook alone.
    TableSaver::save(this, book, {TrafficOutput::hoursTable(now), TrafficOutput::trunksTable(now)},
                     m_dmc->settings(), m_errors, TableSaver::trafficName(m_choices));
}
