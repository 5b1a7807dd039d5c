// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "report/ReportChoices.h"
#include "report/traffic/TrafficResult.h"

#include <QDialog>

#include <QDateTime>

#include <map>

class ErrorDisplay;
class PrintReports;
class ChartView;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class ReportSession;
class TDMC;

// "Анализ нагрузки": the traffic figures of the choices of a session's finished report, on
// the data module's connection. The figures are run once; a new loss target recomputes only the lines needed,
// and each earlier period is run once, when first compared.
class TrafficDialog : public QDialog
{
    Q_OBJECT
public:
    // `session` has a finished report and outlives the dialog.
    TrafficDialog(const ReportSession &session, TDMC *dmc, ErrorDisplay *errors, PrintReports *reports,
                  QWidget *parent = nullptr);

    // Runs the analysis; false when it could not run, after the error has been shown.
    bool run();

    // The figures as shown: at the loss target now in force; earlier() is null without a
    // comparison.
    TrafficResult result() const;
    std::optional<TrafficResult> earlier() const;
    int earlierWeeks() const;
    // How often the database was asked, for the check that a figure is never run twice.
    int runs() const { return m_runs; }

    QLabel *title;
    QTableWidget *summary;
    ChartView *chart = nullptr;
    QLineEdit *lossTarget;
    QLabel *lossTargetHint;
    QCheckBox *compare;
    QComboBox *compareWeeks;
    QLabel *notes;
    QTableWidget *trunks;
    QPushButton *saveButton;
    QPushButton *printButton;
    QPushButton *closeButton;

    void reject() override;

private:
    bool runFor(const ReportChoices &choices, TrafficResult *result);
    void lossTargetEdited(const QString &text);
    void comparisonChanged();
    void showFigures();
    void showChart(const TrafficResult &now, const TrafficResult *before);
    void print();
    void save();

    const ReportSession &m_session;
    ReportChoices m_choices;
    TDMC *m_dmc;
    ErrorDisplay *m_errors;
    PrintReports *m_reports;
    double m_lossTarget = 0.01;
    TrafficResult m_result;
    std::map<int, TrafficResult> m_earlier; // by weeks back, as run
    int m_runs = 0;
    QDateTime m_ranAt; // when the analysis ran, for the printed page
};
