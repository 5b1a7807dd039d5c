// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window/ForecastDialog.h"

#include "app/window/TableSaver.h"
#include "data/DatabaseThread.h"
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
#include "report/traffic/ErlangB.h"
#include "report/traffic/ForecastOutput.h"
#include "report/traffic/TrafficRun.h"
#include "report/traffic/TrafficSummary.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The period as its first and last month: a firstDay in January 2023 and a lastDay in December
// 2024 give "01.2023–12.2024". The day of the month is dropped.
QString monthsText(const ReportChoices &c)
{
    const QString format = QStringLiteral("MM.yyyy");
    return DayNumber::toDate(c.firstDay).toString(format) + QStringLiteral("–")
        + DayNumber::toDate(c.lastDay).toString(format);
}

// A trunk without a number is a group of its own and needs a caption too. showFigures() uses the
// name in the list, showChart() in lower case in the chart's title.
QString trunkName(const TrafficForecast::Trunk &t)
{
    return t.trunk ? QStringLiteral("Транк %1").arg(*t.trunk) : QStringLiteral("Без номера транка");
}

// The count with the Russian noun in the form that number takes: 1 and 21 "канал", 2 and 34
// "канала", 5 and 11 "каналов".
QString channelsText(int channels)
{
    const int tens = channels % 100;
    const int ones = channels % 10;
    // The last two digits are tested first, as 11 to 14 break the rule of the last digit: 112 has
    // tens 12 and gives "каналов", though its ones are 2; 122 gives "канала".
    const char *word = tens >= 11 && tens <= 14 ? "каналов" : ones == 1 ? "канал" : ones >= 2 && ones <= 4 ? "канала" : "каналов";
    return QStringLiteral("%1 %2").arg(channels).arg(QString::fromUtf8(word));
}

} // namespace

// Builds the controls without any figures; run() has to succeed before there is something to show.
// The choices are copied from the finished report, while the session is held by reference and
// asked again for the company's name.
ForecastDialog::ForecastDialog(const ReportSession &session, TDMC *dmc, ErrorDisplay *errors, PrintReports *reports,
                               QWidget *parent)
    : QDialog(parent)
    , m_session(session)
    , m_choices(session.finished()->choices)
    , m_dmc(dmc)
    , m_errors(errors)
    , m_reports(reports)
{
    setObjectName(QStringLiteral("ForecastDialog"));
    setWindowTitle(QStringLiteral("Прогноз нагрузки"));
    resize(1100, 760);

    auto *layout = new QVBoxLayout(this);
    title = new QLabel(this);
    title->setObjectName(QStringLiteral("title"));
    title->setWordWrap(true);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);

    auto *controls = new QHBoxLayout;
    auto *monthsLabel = new QLabel(QStringLiteral("Месяцев:"), this);
    controls->addWidget(monthsLabel);
    monthsBox = new QLineEdit(QString::number(m_months), this);
    monthsBox->setObjectName(QStringLiteral("monthsBox"));
    monthsBox->setMaximumWidth(60);
    monthsBox->setToolTip(QStringLiteral("Целых месяцев до текущего, от %1 до %2; Enter — пересчитать")
                              .arg(TrafficForecast::minMonths)
                              .arg(TrafficForecast::maxMonths));
    monthsLabel->setBuddy(monthsBox);
    controls->addWidget(monthsBox);
    monthsHint = new QLabel(this);
    monthsHint->setObjectName(QStringLiteral("monthsHint"));
    monthsHint->setStyleSheet(QStringLiteral("QLabel { color: #b00000; }"));
    controls->addWidget(monthsHint);
    controls->addSpacing(24);
    auto *shownLabel = new QLabel(QStringLiteral("На графике:"), this);
    controls->addWidget(shownLabel);
    shown = new QComboBox(this);
    shown->setObjectName(QStringLiteral("shown"));
    shown->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    shownLabel->setBuddy(shown);
    controls->addWidget(shown);
    controls->addStretch(1);
    layout->addLayout(controls);

    chart = new ChartView(this);
    chart->setObjectName(QStringLiteral("chart"));
    chart->setMinimumSize(420, 300);
    layout->addWidget(chart, 3);

    notes = new QLabel(this);
    notes->setObjectName(QStringLiteral("notes"));
    notes->setWordWrap(true);
    layout->addWidget(notes);

    auto *trunkTitle = new QLabel(QStringLiteral("По транкам"), this);
    trunkTitle->setFont(bold);
    layout->addWidget(trunkTitle);
    trunks = new QTableWidget(this);
    trunks->setObjectName(QStringLiteral("trunks"));
    trunks->setEditTriggers(QAbstractItemView::NoEditTriggers);
    trunks->setSelectionMode(QAbstractItemView::SingleSelection);
    trunks->setSelectionBehavior(QAbstractItemView::SelectRows);
    trunks->verticalHeader()->hide();
    trunks->verticalHeader()->setDefaultSectionSize(20);
    const QStringList columns = ForecastOutput::trunkColumns();
    trunks->setColumnCount(int(columns.size()));
    trunks->setHorizontalHeaderLabels(columns);
    trunks->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    trunks->horizontalHeader()->setMinimumSectionSize(60);
    trunks->horizontalHeader()->setFixedHeight(38);
    // TextWordWrap is a text flag, not an alignment flag, hence the explicit conversion. It lets
    // long captions wrap within the fixed header height.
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
    // No default button: Enter in the months box runs the forecast again, it does not save.
    for (QPushButton *b : {saveButton, printButton, closeButton}) {
        // Push buttons in a QDialog are auto-default unless told otherwise, and such a button
        // would take Enter even with setDefault(false).
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    // textEdited comes from the operator's typing only, so the hint goes at the first correction,
    // and setText() in monthsEntered() does not trigger this.
    connect(monthsBox, &QLineEdit::textEdited, monthsHint, &QLabel::clear);
    connect(monthsBox, &QLineEdit::returnPressed, this, [this] { monthsEntered(); });
    connect(shown, &QComboBox::currentIndexChanged, this, [this] { showChart(); });
    // A trunk picked in the table is the one on the chart.
    connect(trunks, &QTableWidget::currentCellChanged, this, [this](int row) {
        // Entry 0 of the list is all calls, so table row 0 is entry 1. This relies on the table's
        // rows and the list's trunks having the same order. The row is -1 when no cell is current.
        if (row >= 0 && row + 1 < shown->count())
            shown->setCurrentIndex(row + 1);
    });
    connect(saveButton, &QPushButton::clicked, this, [this] { save(); });
    connect(printButton, &QPushButton::clicked, this, [this] { print(); });
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);
}

// Bisection over the offered traffic: the interval from low to high is halved, keeping the half in
// which the loss crosses the target.
double ForecastDialog::channelLimit(int channels, double lossTarget)
{
    // No channels carry no traffic; without this the interval would be empty or reversed.
    if (channels <= 0)
        return 0;
    // B(channels, A) rises with A; at 10 × channels it is far above any loss target.
    double low = 0;
    double high = 10.0 * channels;
    // For 30 channels the search starts at 0 to 300 and first tries 150. The width is measured
    // against high, which takes about 30 halvings in the usual case. While low stays at 0 the
    // width equals high and that test cannot end the loop, so the cap of 100 does.
    for (int i = 0; i < 100 && high - low > 1e-9 * high; ++i) {
        const double mid = (low + high) / 2;
        if (ErlangB::loss(mid, channels) <= lossTarget)
            low = mid;
        else
            high = mid;
    }
    // The lower bound is either 0 or a value that was tested and kept the target, so rounding errs
    // towards less traffic, not towards more loss.
    return low;
}

QString ForecastDialog::company() const
{
    return m_session.companyName(m_choices.companyKey);
}

// Runs the forecast for that many months and takes it over only when it succeeded. On each failure
// path the months, choices, result and time of the last good run stay as they were, so the title,
// print and save still agree with each other.
bool ForecastDialog::runFor(int months)
{
    QString why;
    if (!m_dmc->refreshConnection(&why)) {
        m_errors->showMessage(why.isEmpty() ? QStringLiteral("Нет подключения к базе данных.") : why);
        return false;
    }
    // Starts from the report's own choices each time, not from those of the last forecast, so
    // changing the months repeatedly does not build on an earlier period.
    const ReportChoices choices = TrafficForecast::months(m_choices, months, Clock::today());
    TrafficRun::Options options;
    options.channels = m_dmc->settings().trunkChannels;
    // Counted once the connection is there and before the outcome is known: a failed or stopped
    // run counts, a refused connection does not.
    ++m_runs;
    // The dialog stays responsive while the statement runs (Esc stops it); the months wait
    // for the figures.
    monthsBox->setReadOnly(true);
    shown->setEnabled(false);
    const TrafficForecast::Outcome out = TrafficForecast::run(QString(), choices, options);
    // Both controls are released before the outcome is looked at, so that the failure return below
    // cannot leave them locked.
    monthsBox->setReadOnly(false);
    shown->setEnabled(true);
    if (!out.ran) {
        // The data module is told of every failed run, a stopped one included; only the message
        // depends on the kind of stop. A run ended by the time limit is still shown.
        m_dmc->noteError(out.error);
        // Stopped by closing the dialog or from the main window, which says so.
        if (out.error.stop != DbError::Stop::Stopped)
            m_errors->showDbError(out.error);
        return false;
    }
    // These four belong together and must be set before showFigures(), which reads them instead of
    // taking arguments.
    m_months = months;
    m_monthsChoices = choices;
    m_result = out.result;
    m_ranAt = Clock::now();
    showFigures();
    return true;
}

bool ForecastDialog::run()
{
    return runFor(m_months);
}

void ForecastDialog::monthsEntered()
{
    bool ok = false;
    // An empty box, "abc" or "12.5" leaves ok false; blanks around the number are accepted.
    const int n = monthsBox->text().trimmed().toInt(&ok);
    if (!ok || n < TrafficForecast::minMonths || n > TrafficForecast::maxMonths) {
        monthsHint->setText(QStringLiteral("Введите целое число месяцев от %1 до %2")
                                .arg(TrafficForecast::minMonths)
                                .arg(TrafficForecast::maxMonths));
        return;
    }
    monthsHint->clear();
    // Compared as a number: with 24 months shown, "024" asks the database nothing.
    if (n == m_months)
        return;
    // Where the new months could not be read, the figures shown stay with their months.
    if (!runFor(n) && isVisible())
        monthsBox->setText(QString::number(m_months));
}

// QDialog sends both Esc and the closing of the window's frame here. The stopped run comes back to
// runFor() as Stop::Stopped, for which it shows no message.
void ForecastDialog::reject()
{
    // Closed while the statement of new months runs: that stops too.
    DatabaseThread::stop();
    QDialog::reject();
}

// Refills everything shown from the last successful run: title, notes, table, list and finally the
// chart. The database is not asked.
void ForecastDialog::showFigures()
{
    QStringList parts{QStringLiteral("Прогноз по месяцам: ") + monthsText(m_monthsChoices)};
    if (const QString name = company(); !name.isEmpty())
        parts << QStringLiteral("компания ") + name;
    // Same order as the excluded array, Monday first as TForm1::excludedDays() fills it: entries 5
    // and 6 set give "без сб, вс".
    static const char *const days[] = {"пн", "вт", "ср", "чт", "пт", "сб", "вс"};
    QStringList left;
    for (std::size_t i = 0; i < m_choices.excluded.size(); ++i) {
        if (m_choices.excluded[i])
            left << QString::fromUtf8(days[i]);
    }
    if (!left.isEmpty())
        parts << QStringLiteral("без ") + left.join(QStringLiteral(", "));
    parts << FilterTexts::of(m_choices);
    title->setText(parts.join(QStringLiteral("; ")));

    notes->setText(QStringLiteral("Нагрузка в ЧНН каждого месяца, Эрл; тренд — прямая по методу наименьших "
                                  "квадратов, продолжена на %1 мес. «Линий не хватит с» — первый месяц, нагрузке "
                                  "которого по тренду нужно больше линий при потерях %2 %, чем каналов у транка.")
                       .arg(TrafficForecast::horizon)
                       .arg(TrafficSummary::percent(m_result.lossTarget)));

    const QVector<QStringList> rows = ForecastOutput::trunkRows(m_result);
    {
        // Changing the row count can move the current cell, which would otherwise change the group
        // on the chart through currentCellChanged.
        const QSignalBlocker block(trunks);
        trunks->setRowCount(int(rows.size()));
        for (int r = 0; r < rows.size(); ++r) {
            for (int c = 0; c < rows.at(r).size(); ++c) {
                auto *item = new QTableWidgetItem(rows.at(r).at(c));
                // The first column names the trunk and keeps the default alignment; the others are
                // set to the right.
                if (c != 0)
                    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                // The table takes ownership of the item and deletes the one it replaces, so a new
                // run needs no clearing first.
                trunks->setItem(r, c, item);
            }
        }
    }

    // The same group stays on the chart where it is still there.
    const QVariant was = shown->currentData();
    {
        // Clearing and filling the list changes its index several times; unblocked, each change
        // would draw a chart from a half-filled list.
        const QSignalBlocker block(shown);
        shown->clear();
        shown->addItem(QStringLiteral("Все звонки"), QStringLiteral("all"));
        for (const TrafficForecast::Trunk &t : m_result.trunks) {
            const QString limit = t.channels ? channelsText(*t.channels) : QStringLiteral("каналы не заданы");
            // The entry's data, not its position, identifies the group across runs: a trunk that
            // moves from entry 3 to entry 5 is found again by its number.
            shown->addItem(QStringLiteral("%1 (%2)").arg(trunkName(t), limit),
                           t.trunk ? QVariant(*t.trunk) : QVariant(QStringLiteral("none")));
        }
        // On the first run the list was empty and has no data to look for; then, or when the trunk
        // is gone, all calls are shown.
        const int again = was.isValid() ? shown->findData(was) : -1;
        shown->setCurrentIndex(again >= 0 ? again : 0);
    }
    // Called directly, as the blocked signal did not draw the chart for the new result.
    showChart();
}

// Draws the chosen group from the result already held, so switching groups runs no statement.
void ForecastDialog::showChart()
{
    ChartPictures::Forecast f;
    f.projected = TrafficForecast::horizon;
    const int index = shown->currentIndex();
    // Points into m_result without copying; all calls are the starting choice and a trunk replaces
    // months, fit and title together.
    const QVector<TrafficForecast::Month> *months = &m_result.months;
    TrafficForecast::Fit fit = m_result.fit;
    f.title = QStringLiteral("Нагрузка в ЧНН по месяцам, Эрл: все звонки");
    // Entry 3 is trunk 2 of the result. Entry 0, or no entry at all, keeps all calls.
    if (index >= 1 && index - 1 < m_result.trunks.size()) {
        const TrafficForecast::Trunk &t = m_result.trunks.at(index - 1);
        months = &t.months;
        fit = t.fit;
        f.title = QStringLiteral("Нагрузка в ЧНН по месяцам, Эрл: ") + trunkName(t).toLower();
        // Without a channel count there is no limit to draw and no shortage to announce in the
        // title.
        if (t.channels) {
            f.limit = channelLimit(*t.channels, m_result.lossTarget);
            f.limitName = QStringLiteral("Предел каналов (%1) при потерях %2 %")
                              .arg(*t.channels)
                              .arg(TrafficSummary::percent(m_result.lossTarget));
            if (t.exhaustMonth == QLatin1String("now"))
                f.title += QStringLiteral("; линий уже не хватает");
            else if (!t.exhaustMonth.isEmpty())
                f.title += QStringLiteral("; линий не хватит с ") + t.exhaustMonth;
        }
    }
    // A group without measured months still needs a start for its axis: the first month asked for.
    f.firstMonth = months->isEmpty() ? DayNumber::toDate(m_monthsChoices.firstDay) : months->constFirst().first;
    for (const TrafficForecast::Month &m : *months)
        f.measured << m.busyHourErlangs;
    f.slope = fit.slope;
    f.intercept = fit.intercept;
    chart->setPicture(ChartPictures::forecast(f));
}

void ForecastDialog::print()
{
    // The page names the company and the moment of the forecast, whatever the main window's
    // boxes say now.
    Report &report = m_reports->forecast(m_monthsChoices, m_result, company(), m_ranAt);
    // Read after forecast() has been called; with an error the viewer is not opened.
    if (!m_reports->loadError.isEmpty()) {
        m_errors->showMessage(m_reports->loadError);
        return;
    }
    ReportViewer::showReport(report, this, *m_errors, m_dmc->settings(), TableSaver::forecastName(m_monthsChoices));
}

// The tables as shown: the measured months and the trunks, with the choices.
void ForecastDialog::save()
{
    // Uses the months of the last successful run, not the box's text: with 24 shown and 36 typed
    // but not entered, 24 is saved.
    const TableExport::Book book = ForecastOutput::book(
        m_result, ForecastOutput::parameters(m_monthsChoices, company(), m_result.lossTarget, m_months));
    TableSaver::save(this, book, {ForecastOutput::monthsTable(m_result), ForecastOutput::trunksTable(m_result)},
                     m_dmc->settings(), m_errors, TableSaver::forecastName(m_monthsChoices));
}
