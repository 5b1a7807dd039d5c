// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "report/ReportChoices.h"
#include "report/traffic/TrafficForecast.h"

#include <QDateTime>
#include <QDialog>

#include <optional>

class ErrorDisplay;
class PrintReports;
class ChartView;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class ReportSession;
class TDMC;

// "Прогноз нагрузки": the busy-hour traffic of the last whole months before today for the
// choices of a session's finished report (filters, weekdays, company), its trend and the
// month each trunk runs out of channels. A new number of months runs the forecast again.
class ForecastDialog : public QDialog
{
    Q_OBJECT
public:
    static constexpr int defaultMonths = 24;

    // `session` has a finished report and outlives the dialog.
    ForecastDialog(const ReportSession &session, TDMC *dmc, ErrorDisplay *errors, PrintReports *reports,
                   QWidget *parent = nullptr);

    // Runs the forecast; false when it could not run, after the error has been shown.
    bool run();

    const TrafficForecast::Result &result() const { return m_result; }
    // The choices the months shown were run for.
    const ReportChoices &monthsChoices() const { return m_monthsChoices; }
    int months() const { return m_months; }
    // How often the database was asked.
    int runs() const { return m_runs; }

    // The traffic one group's channels carry at the loss target: the largest A with
    // B(channels, A) ≤ lossTarget.
    static double channelLimit(int channels, double lossTarget);

    QLabel *title;
    QLineEdit *monthsBox;
    QLabel *monthsHint;
    QComboBox *shown;              // the group on the chart: all calls or one trunk
    ChartView *chart = nullptr;
    QLabel *notes;
    QTableWidget *trunks;
    QPushButton *saveButton;
    QPushButton *printButton;
    QPushButton *closeButton;

    void reject() override;

private:
    bool runFor(int months);
    void monthsEntered();
    void showFigures();
    void showChart();
    void print();
    void save();
    QString company() const;

    const ReportSession &m_session;
    ReportChoices m_choices;
    ReportChoices m_monthsChoices;
    TDMC *m_dmc;
    ErrorDisplay *m_errors;
    PrintReports *m_reports;
    int m_months = defaultMonths;
    TrafficForecast::Result m_result;
    int m_runs = 0;
    QDateTime m_ranAt; // when the forecast ran, for the printed page
};
