// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "report/ReportChoices.h"
#include "report/ReportSession.h"

#include <QDate>
#include <QElapsedTimer>
#include <QKeySequence>
#include <QWidget>

#include <array>
#include <memory>
#include <optional>

class DateEdit;
class PrintReports;
class ErrorDisplay;
class QAction;
class QMenu;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTableView;
class QTimer;
class QToolButton;
class ResultChart;
class TDMC;

// The main window.
class TForm1 : public QWidget
{
    Q_OBJECT
public:
    TForm1(TDMC *dmc, ErrorDisplay *errors, QWidget *parent = nullptr);
    ~TForm1() override;

    // Controls, named as the window's design names them.
    QGroupBox *FomatTime;
    QLabel *Label1;
    DateEdit *DateEditAt;
    QLabel *Label2;
    DateEdit *DateEditTo;
    QCheckBox *EndDay;
    QLabel *Label3;
    QComboBox *cbTr_Num;
    QLabel *Label6;
    QComboBox *cbRt_Num;
    QLabel *Label4;
    QLineEdit *cbNumber;
    QLabel *Label5;
    QLineEdit *cbNumberTo;
    QCheckBox *ToCall;
    QLabel *lblInfoDays;
    QGroupBox *TypeRep;
    QRadioButton *TypeRepItem0;
    QRadioButton *TypeRepItem1;
    QPushButton *Button2;
    QPushButton *Button6;
    QGroupBox *GroupBox1;
    QCheckBox *Monday;
    QCheckBox *Tuesday;
    QCheckBox *Wednesday;
    QCheckBox *Thursday;
    QCheckBox *Friday;
    QCheckBox *Saturday;
    QCheckBox *Sunday;
    QComboBox *ID_Comp;
    QTableView *DBGridEh1;
    QLabel *lblTotalIn;
    QLabel *lblTotalOut;
    ResultChart *DBChart1;
    QPlainTextEdit *Memo;
    QPushButton *Button1;

    // The day count behind the hour-of-day averages; empty until the first count.
    QString DayCount;

    int typeRepIndex() const;
    void setTypeRepIndex(int index);
    std::array<bool, 7> excludedDays() const;
    // The choices as the controls hold them now, completed as a report completes them.
    ReportChoices choices() const;
    // The reports this window runs, and the last one that ran.
    const ReportSession &session() const { return m_session; }

    // Steps of the window's creation; those that read the data module's queries wait for
    // loadData() when the queries are not loaded yet.
    void FormCreate();
    // The data module's start-up statements, run while the window is shown and busy, then the
    // lists and the company that come from them. False, with the message, on a failure that
    // ends the program; a stop (Esc, the stop button, closing) is none.
    bool loadData(QString *fatal);
    // A statement runs (a report, the start-up, a print, a day, the analysis): the status bar
    // says what and for how long, and Esc or the stop button stops it.
    bool isBusy() const { return m_busy; }
    QToolButton *stopButton() const { return m_stopButton; }
    // Esc and the stop button: the running statement stops; nothing while none runs.
    void stopStatement();
    void UpdateDayCount();
    void DateEditAtChange();
    void DateEditToChange();
    void TypeRepClick();
    void Button2MouseMove();
    void Button6MouseMove();
    void FomatTimeMouseMove();
    void Button2Click();
    // `notice`, where there is one, is shown in the status bar's message panel once the
    // statement has run.
    bool Button1Click(const QString &notice = QString());
    void Button6Click();
    // "Анализ нагрузки…": the traffic figures of the last report's choices in their dialog.
    void trafficAnalysis();
    // "Прогноз нагрузки…": the capacity forecast of the last report's choices in its dialog.
    void trafficForecast();
    // Runs a figures dialog's statement with the window busy, then shows the dialog;
    // without a finished report only says so.
    template<class Dialog>
    void openFigures(const QString &busyText, const QString &withoutReport);

    // The report components; the window owns them. Made at their first use: the window's
    // first paint does not wait for the templates.
    PrintReports *reports() const;
    // The actions of the grid's and the chart's context menus, with their shortcuts.
    QAction *trafficAction() const { return m_trafficAction; }
    static QKeySequence trafficShortcut();
    QAction *forecastAction() const { return m_forecastAction; }
    static QKeySequence forecastShortcut();
    // "Копировать" (Ctrl+C in the grid) and "Сохранить таблицу…" (Ctrl+S) of the grid's menu.
    QAction *copyAction() const { return m_copyAction; }
    QAction *saveAction() const { return m_saveAction; }
    static QKeySequence saveShortcut();
    // The selected cells, or the whole result when at most one cell is selected, as
    // tab-separated text on the clipboard.
    void copyCells();
    // The result, with the last report's choices, to a file the operator picks.
    void saveTable();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildControls();
    // The choices as the controls hold them, not yet completed.
    ReportChoices controlChoices() const;
    static QWidget *tabStop(QWidget *control);
    void fitInfoDays();
    void runReport(const QString &notice);
    void printReport();
    // Empty when both dates are valid and the last is not before the first; else the message.
    QString periodError() const;
    // The message for a company text that names no holding.
    QString companyError() const;
    void setStatus(int panel, const QString &text);
    void followGroupSize();
    int designedSplitterHeight() const;
    // The day count's caption, worded for the count mode.
    void showDayCaption();
    // Steps 6 and 8-11 of the creation: the company on holding 1, the trunk and route lists.
    void fillFromQueries();
    void beginBusy(const QString &text);
    void showBusy();
    void endBusy();
    // After a report that was stopped or failed: no figures, and "Печать" waits for a report
    // that completes.
    void showNoReport(const QString &status);
    void showContextMenu(QWidget *over, const QPoint &pos);
    // A row of a day-by-day result: that day's hours in a window of their own. False, and
    // nothing done, for any other row or report.
    bool openDay(int row);

    TDMC *m_dmc;
    ErrorDisplay *m_errors;
    QButtonGroup *m_typeRepGroup;
    QList<QWidget *> m_keyboardOrder;
    QList<QObject *> m_enterBoxes; // Enter in them makes the report
    bool m_widthFixed = false;
    int m_frameWidth = 0;
    double m_chartShare = 0.5; // of the height above the design, the chart panel's
    static constexpr int splitterHandle = 4;
    class QSplitter *m_splitter = nullptr;
    bool m_busy = false; // a statement runs or a document is prepared: the buttons do nothing
    QString m_dayCaption; // as the day count gives it
    QString m_busyText;
    QString m_idleCount; // the status bar's count before the statement, shown again after a failure
    QElapsedTimer m_busyClock;
    QTimer *m_busyTimer = nullptr;
    QToolButton *m_stopButton = nullptr;
    // Its finished report titles the print, the saved table and the traffic analysis.
    ReportSession m_session;
    QAction *m_trafficAction = nullptr;
    QAction *m_forecastAction = nullptr;
    QAction *m_copyAction = nullptr;
    QAction *m_saveAction = nullptr;
    QMenu *m_contextMenu = nullptr;
    mutable std::unique_ptr<PrintReports> m_reports;
};
