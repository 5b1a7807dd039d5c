// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "report/ReportChoices.h"
#include "report/ReportSession.h"

#include <QWidget>

#include <memory>

class ErrorDisplay;
class PrintReports;
class QLabel;
class QPushButton;
class QTableView;
class ResultChart;
class ResultGridModel;
class ResultQuery;
class TDMC;

// The hour-of-day report of one day of a day-by-day report, in a window of its own beside
// the main window: its own result on the data module's connection, grid, chart, totals and
// "Печать". The main window's result is not touched.
class DayHoursWindow : public QWidget
{
    Q_OBJECT
public:
    // `report`: the completed choices of the day-by-day report; `day`: the day number of
    // its row. `parent` is the main window: the window is deleted with it and when closed.
    DayHoursWindow(const ReportChoices &report, qint64 day, TDMC *dmc, ErrorDisplay *errors,
                   QWidget *parent);
    ~DayHoursWindow() override;

    // The choices of the hour-of-day report of that one day, before they are completed as
    // every report's are.
    static ReportChoices dayChoices(const ReportChoices &report, qint64 day);

    // Runs the report; false when it could not run, after the error has been shown.
    bool run();
    // Whether run() failed because its statement was stopped.
    bool wasStopped() const { return m_stopped; }

    // Completed when the window is made.
    const ReportChoices &choices() const { return m_session.choices(); }
    ResultQuery *result() const { return m_result; }
    const ReportSession &session() const { return m_session; }
    PrintReports *reports() const { return m_reports.get(); }

    QLabel *title;
    QLabel *lblInfoDays;
    QTableView *grid;
    QLabel *lblTotalIn;
    QLabel *lblTotalOut;
    QPushButton *printButton;
    ResultChart *chart;

private:
    void print();

    TDMC *m_dmc;
    ErrorDisplay *m_errors;
    ResultQuery *m_result;
    ReportSession m_session;
    ResultGridModel *m_model;
    std::unique_ptr<PrintReports> m_reports;
    bool m_busy = false; // a document is prepared: its progress lets clicks through
    bool m_stopped = false;
};
