// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window/DateEdit.h"
#include "app/window/DayHoursWindow.h"
#include "app/window/TForm1.h"
#include "data/ResultQuery.h"
#include "data/TDMC.h"
#include "print/PrintReports.h"
#include "print/preview/ReportPreviewDialog.h"
#include "report/Clock.h"
#include "report/CsvWriter.h"
#include "report/DayNumber.h"
#include "report/ReportRun.h"
#include "report/StatementBuilder.h"
#include "report/gui/ResultChart.h"

#include "../common/FixtureDb.h"
#include "../common/SessionDrop.h"
#include "../common/PreparedTexts.h"
#include "../common/TestSupport.h"
#include "../common/WindowUnderTest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTimer>
#include <QScreen>
#include <QtTest>


namespace {

using Rows = QVector<QVector<QVariant>>;

Rows rowsOf(const ResultQuery &q)
{
    Rows rows;
    for (int r = 0; r < q.rowCount(); ++r) {
        QVector<QVariant> row;
        for (int c = 0; c < q.columnCount(); ++c)
            row << q.value(r, c);
        rows << row;
    }
    return rows;
}

QStringList bindsOf(const QList<BoundValue> &binds)
{
    QStringList l;
    for (const BoundValue &b : binds)
        l << b.name + QLatin1Char('=') + b.value.toString() + QLatin1Char('/') + QLatin1String(b.value.typeName());
    return l;
}

// What the main window shows of its report, to see that a day's window leaves it alone.
struct MainState
{
    QString memo, sql, infoDays, totalIn, totalOut, rowCount, xColumn;
    QStringList binds, columns;
    Rows rows;
    int kind = -1;
    qsizetype points = -1;
    bool printEnabled = false;

    static MainState of(TForm1 *f, TDMC *dmc)
    {
        const ResultQuery *q = dmc->OCIQuery2;
        return MainState{f->Memo->toPlainText(), q->sql(), f->lblInfoDays->text(), f->lblTotalIn->text(),
                         f->lblTotalOut->text(), f->DBChart1->panelText(1), f->DBChart1->xColumn(),
                         bindsOf(q->binds()), q->columnNames(), rowsOf(*q), f->typeRepIndex(),
                         f->DBChart1->points(ResultChart::In).size(), f->Button6->isEnabled()};
    }
    bool operator==(const MainState &o) const
    {
        return memo == o.memo && sql == o.sql && infoDays == o.infoDays && totalIn == o.totalIn
            && totalOut == o.totalOut && rowCount == o.rowCount && xColumn == o.xColumn && binds == o.binds
            && columns == o.columns && rows == o.rows && kind == o.kind && points == o.points
            && printEnabled == o.printEnabled;
    }
};

// A double click as the window system delivers it: a press and a release, then the second
// press as a double click, and its release. (QTest's own sends the double click alone.)
void doubleClick(QWidget *target, const QPoint &at)
{
    QTest::mousePress(target, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(target, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, at);
}

} // namespace

class tst_DayHours : public QObject
{
    Q_OBJECT

    std::unique_ptr<FixtureDb> m_fx;
    std::unique_ptr<TDMC> m_dmc;
    std::unique_ptr<TForm1> m_form;
    RecordingErrors m_errors;
    QString m_ini;

    // December 2001: Monday the 3rd has calls in hours 11, 15 and 24 (two of them on trunk
    // 20), Tuesday the 4th one of each holding, Wednesday the 5th one; Thursday the 6th none.
    static void addCalls(FixtureDb &fx)
    {
        fx.addStandardLists();
        fx.addCall(QStringLiteral("2001-12-03 10:00:00"), 3725, 61);
        fx.addCall(QStringLiteral("2001-12-03 10:30:00"), 0, 125.5, 1, 20);
        fx.addCall(QStringLiteral("2001-12-03 14:15:00"), 90, 30, 1, 20);
        fx.addCall(QStringLiteral("2001-12-03 23:59:59"), 30, 0);
        fx.addCall(QStringLiteral("2001-12-04 12:00:00"), 500, 500, 2);
        fx.addCall(QStringLiteral("2001-12-04 09:00:00"), 120, 0);
        fx.addCall(QStringLiteral("2001-12-05 08:00:00"), 60, 60);
    }

    void closeAll()
    {
        m_form.reset();
        m_dmc.reset();
        dropDefaultConnection();
    }

    void start()
    {
        closeAll();
        QString why;
        QVERIFY2(showWindow(m_fx->path(), &m_errors, &m_dmc, &m_form, &why), qPrintable(why));
    }

    // The first week of December 2001 as set in the boxes, "Сформировать" clicked.
    static void runWeek(TForm1 *f, int kind)
    {
        f->DateEditAt->setText(QStringLiteral("01.12.2001"));
        f->DateEditTo->setText(QStringLiteral("07.12.2001"));
        QTest::mouseClick(kind == 1 ? f->TypeRepItem1 : f->TypeRepItem0, Qt::LeftButton);
        QCOMPARE(f->typeRepIndex(), kind);
        QTest::mouseClick(f->Button2, Qt::LeftButton);
    }

    // The grid's row of that day of the main result; invalid when there is none.
    QModelIndex rowOf(const QDate &day) const
    {
        const ResultQuery *q = m_dmc->OCIQuery2;
        for (int r = 0; r < q->rowCount(); ++r)
            if (q->value(r, QStringLiteral("CDATE")).toDate() == day)
                return m_form->DBGridEh1->model()->index(r, 0);
        return QModelIndex();
    }

    // A double click on the row, or a click that selects it and Enter.
    void openRow(const QModelIndex &index, const QString &how)
    {
        QTableView *g = m_form->DBGridEh1;
        g->scrollTo(index);
        const QPoint at = g->visualRect(index).center();
        if (how == QLatin1String("double click")) {
            doubleClick(g->viewport(), at);
        } else {
            QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::NoModifier, at);
            QCOMPARE(g->currentIndex().row(), index.row());
            QVERIFY(g->selectionModel()->isSelected(index)); // cells are selected, the row is current
            QTest::keyClick(g, Qt::Key_Return);
        }
    }

    QList<DayHoursWindow *> dayWindows() const
    {
        return m_form->findChildren<DayHoursWindow *>();
    }

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        Clock::set(QDateTime(QDate(2026, 12, 20), QTime(10, 15, 30)));
        m_fx = std::make_unique<FixtureDb>();
        addCalls(*m_fx);
        m_ini = m_fx->writeConfig();
    }

    void init()
    {
        m_errors.shown.clear();
        start();
    }

    void cleanup()
    {
        closeAll();
    }

    // A day's row of a day-by-day report opens the hour-of-day report of that one day, with
    // the report's filters, company and count mode: the statement the builder writes for
    // them, the rows and texts the command gives for that day; the main window stays as it was.
    void aDayOpensItsHours_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("calls");
        QTest::addColumn<QString>("trunk");
        QTest::addColumn<bool>("excludeWednesday");
        QTest::addColumn<int>("company");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QList<int>>("hours");
        const QDate monday(2001, 12, 3);
        const QDate tuesday(2001, 12, 4);
        QTest::newRow("durations, double click") << "double click" << false << QString() << false << 1 << monday
                                                 << QList<int>{11, 15, 24};
        QTest::newRow("calls on trunk 20, Enter") << "Enter" << true << QStringLiteral("20") << false << 1 << monday
                                                  << QList<int>{11, 15};
        QTest::newRow("Wednesday left out, Enter") << "Enter" << false << QString() << true << 1 << tuesday
                                                   << QList<int>{10};
        QTest::newRow("the other holding, double click") << "double click" << true << QString() << false << 2
                                                         << tuesday << QList<int>{13};
        QTest::newRow("a day without calls") << "double click" << false << QString() << false << 1
                                             << QDate(2001, 12, 6) << QList<int>{};
    }

    // A day window opens wholly on the screen, wherever the main window stands, and Esc
    // closes it.
    void aDayWindowOnScreenAndEsc()
    {
        TForm1 *f = m_form.get();
        QScreen *screen = f->screen();
        QVERIFY(screen);
        const QRect room = screen->availableGeometry();
        f->move(room.right() - 60, room.bottom() - 60); // mostly off the screen
        runWeek(f, 1);
        const QModelIndex row = rowOf(QDate(2001, 12, 3));
        QVERIFY(row.isValid());
        openRow(row, QStringLiteral("Enter"));
        const QList<DayHoursWindow *> windows = dayWindows();
        QCOMPARE(windows.size(), 1);
        DayHoursWindow *w = windows.first();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QVERIFY2(room.contains(w->frameGeometry()),
                 qPrintable(QStringLiteral("%1,%2 %3x%4 in %5x%6").arg(w->frameGeometry().x()).arg(w->frameGeometry().y())
                                .arg(w->frameGeometry().width()).arg(w->frameGeometry().height())
                                .arg(room.width()).arg(room.height())));
        QPointer<DayHoursWindow> alive(w);
        w->activateWindow();
        QTest::keyClick(w, Qt::Key_Escape);
        QTRY_VERIFY(!alive || !alive->isVisible());
        f->move(room.topLeft());
    }

    void aDayOpensItsHours()
    {
        QFETCH(QString, how);
        QFETCH(bool, calls);
        QFETCH(QString, trunk);
        QFETCH(bool, excludeWednesday);
        QFETCH(int, company);
        QFETCH(QDate, day);
        QFETCH(QList<int>, hours);
        TForm1 *f = m_form.get();
        f->ToCall->setChecked(calls);
        f->cbTr_Num->setEditText(trunk);
        f->Wednesday->setChecked(excludeWednesday);
        f->ID_Comp->setCurrentIndex(m_dmc->holdingRow(company));
        runWeek(f, 1);
        QVERIFY2(m_errors.shown.isEmpty(), qPrintable(m_errors.shown.join(QLatin1Char('\n'))));
        const MainState before = MainState::of(f, m_dmc.get());
        QCOMPARE(before.rows.size(), excludeWednesday ? 6 : 7);

        const QModelIndex row = rowOf(day);
        QVERIFY(row.isValid());
        openRow(row, how);
        QVERIFY2(m_errors.shown.isEmpty(), qPrintable(m_errors.shown.join(QLatin1Char('\n'))));
        const QList<DayHoursWindow *> windows = dayWindows();
        QCOMPARE(windows.size(), 1);
        DayHoursWindow *w = windows.first();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QVERIFY(w->isWindow());
        QVERIFY(!w->isModal());
        QCOMPARE(w->windowTitle(), QStringLiteral("Часы дня %1").arg(day.toString(QStringLiteral("dd.MM.yyyy"))));

        // The statement of the hour-of-day choices of that one day.
        ReportChoices expected;
        expected.kind = ReportChoices::HourOfDay;
        expected.callCount = calls;
        expected.firstDay = DayNumber::fromDate(day);
        expected.lastDay = expected.firstDay;
        expected.excluded[2] = excludeWednesday;
        expected.trunk = trunk;
        expected.companyKey = qlonglong(company);
        ReportRun::complete(&expected);
        const Statement st = StatementBuilder::build(expected);
        QCOMPARE(w->result()->sql(), st.text());
        QCOMPARE(bindsOf(w->result()->binds()), bindsOf(st.binds));
        QVERIFY(w->result()->sql().startsWith(QLatin1String("SELECT HON+1 HON")));

        // Its rows in its own grid and chart, over the hours.
        QList<int> seen;
        for (int r = 0; r < w->result()->rowCount(); ++r)
            seen << w->result()->value(r, QStringLiteral("HON")).toInt();
        QCOMPARE(seen, hours);
        QCOMPARE(w->grid->model()->rowCount(), int(hours.size()));
        QCOMPARE(w->grid->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("HON"));
        QCOMPARE(w->chart->bottomAxisTitle(), QStringLiteral("Часы"));
        // Every hour from 0 to the last row's, 0 where the day has no row.
        QList<int> drawn, every;
        for (const QPointF &p : w->chart->points(ResultChart::Total)) {
            drawn << int(p.x());
            if (!hours.contains(int(p.x())))
                QCOMPARE(p.y(), 0.0);
        }
        for (int h = 0; !hours.isEmpty() && h <= hours.last(); ++h)
            every << h;
        QCOMPARE(drawn, every);

        // The texts and rows of the command for the same one-day report.
        QTemporaryDir dir;
        const QString csv = dir.path() + QStringLiteral("/day.csv");
        QStringList args = {QStringLiteral("report"), QStringLiteral("--config"), m_ini, QStringLiteral("--kind"),
                            QStringLiteral("hour"), QStringLiteral("--from"), day.toString(QStringLiteral("dd.MM.yyyy")),
                            QStringLiteral("--to"), day.toString(QStringLiteral("dd.MM.yyyy")),
                            QStringLiteral("--end-of-day"), QStringLiteral("--now"), QStringLiteral("20.12.2026 10:15:30"),
                            QStringLiteral("--company"), m_dmc->holdingName(company), QStringLiteral("--csv"), csv};
        if (calls)
            args << QStringLiteral("--calls");
        if (!trunk.isEmpty())
            args << QStringLiteral("--trunk") << trunk;
        if (excludeWednesday)
            args << QStringLiteral("--exclude") << QStringLiteral("wed");
        const Run r = runCommand(args);
        QCOMPARE(r.status, 0);
        QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
        const QStringList windowTexts = {w->lblInfoDays->text(), w->chart->panelText(1), w->lblTotalIn->text(),
                                         w->lblTotalOut->text()};
        QCOMPARE(r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts), windowTexts);
        // Call counts are the day's totals.
        QCOMPARE(w->lblInfoDays->text(), calls ? QStringLiteral("Всего за 1 дн.") : QStringLiteral("Среднее за 1 дн."));
        QCOMPARE(w->chart->panelText(1), QStringLiteral("Всего отобрано записей: %1").arg(hours.size()));
        QFile file(csv);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(CsvWriter::write(*w->result())), QString::fromUtf8(file.readAll()));

        // The main window's choices and result as they were.
        QVERIFY(MainState::of(f, m_dmc.get()) == before);
        QCOMPARE(f->typeRepIndex(), 1);
        QCOMPARE(f->DateEditAt->text(), QStringLiteral("01.12.2001"));
        QCOMPARE(f->DateEditTo->text(), QStringLiteral("07.12.2001"));
    }

    // Outside a day-by-day report a double click or Enter on a row opens nothing and runs
    // nothing: the rows of the start-up statement (days, but no report of the operator's)
    // and an hour-of-day report.
    void nothingOpensOutsideADayReport_data()
    {
        QTest::addColumn<QString>("report");
        QTest::addColumn<QString>("how");
        QTest::newRow("start-up rows, double click") << "none" << "double click";
        QTest::newRow("start-up rows, Enter") << "none" << "Enter";
        QTest::newRow("hour report, double click") << "hour" << "double click";
        QTest::newRow("hour report, Enter") << "hour" << "Enter";
    }

    void nothingOpensOutsideADayReport()
    {
        QFETCH(QString, report);
        QFETCH(QString, how);
        TForm1 *f = m_form.get();
        if (report == QLatin1String("hour"))
            runWeek(f, 0);
        QVERIFY(m_dmc->OCIQuery2->isOpen());
        QVERIFY(m_dmc->OCIQuery2->rowCount() > 0);
        const MainState before = MainState::of(f, m_dmc.get());
        openRow(f->DBGridEh1->model()->index(0, 0), how);
        QTest::qWait(50);
        QVERIFY(dayWindows().isEmpty());
        QVERIFY(m_errors.shown.isEmpty());
        QVERIFY(MainState::of(f, m_dmc.get()) == before);
    }

    // Several days open side by side, each on its own rows; a second report in the main
    // window leaves them; closing the main window closes them all.
    void severalDaysAndTheMainWindowClosing()
    {
        TForm1 *f = m_form.get();
        runWeek(f, 1);
        openRow(rowOf(QDate(2001, 12, 3)), QStringLiteral("double click"));
        openRow(rowOf(QDate(2001, 12, 5)), QStringLiteral("Enter"));
        QList<DayHoursWindow *> windows = dayWindows();
        QCOMPARE(windows.size(), 2);
        std::sort(windows.begin(), windows.end(),
                  [](DayHoursWindow *a, DayHoursWindow *b) { return a->choices().firstDay < b->choices().firstDay; });
        QCOMPARE(windows.at(0)->windowTitle(), QStringLiteral("Часы дня 03.12.2001"));
        QCOMPARE(windows.at(1)->windowTitle(), QStringLiteral("Часы дня 05.12.2001"));
        QCOMPARE(windows.at(0)->result()->rowCount(), 3);
        QCOMPARE(windows.at(1)->result()->rowCount(), 1);
        QVERIFY(windows.at(0)->isVisible() && windows.at(1)->isVisible());

        runWeek(f, 0);
        QCOMPARE(windows.at(0)->result()->rowCount(), 3);
        QCOMPARE(windows.at(0)->chart->points(ResultChart::Total).size(),
                 windows.at(0)->result()->value(2, QStringLiteral("HON")).toInt() + 1);

        // A window closed by the operator is gone.
        QPointer<DayHoursWindow> first = windows.at(0);
        QPointer<DayHoursWindow> second = windows.at(1);
        first->close();
        QTRY_VERIFY(!first);
        QVERIFY(second && second->isVisible());
        f->close();
        QTRY_VERIFY(!second);
    }

    // "Печать" in a day's window prints the hour-of-day document of that day, from its own
    // rows, with the report's trunk and calling number in the title.
    void printsTheDaysHours()
    {
        TForm1 *f = m_form.get();
        f->cbTr_Num->setEditText(QStringLiteral("20"));
        runWeek(f, 1);
        openRow(rowOf(QDate(2001, 12, 3)), QStringLiteral("double click"));
        QCOMPARE(dayWindows().size(), 1);
        DayHoursWindow *w = dayWindows().first();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        // The main window's boxes changed since: the day's document keeps its report's.
        f->cbTr_Num->setEditText(QStringLiteral("10"));

        int previews = 0;
        PreparedDocument shown;
        QPageLayout::Orientation orientation = QPageLayout::Landscape;
        QTimer closer;
        connect(&closer, &QTimer::timeout, this, [&] {
            if (auto *d = qobject_cast<ReportPreviewDialog *>(QApplication::activeModalWidget())) {
                ++previews;
                shown = d->document();
                orientation = d->previewWidget()->orientation();
                d->reject();
            }
        });
        closer.start(20);
        QTest::mouseClick(w->printButton, Qt::LeftButton);
        closer.stop();
        w->activateWindow();
        QVERIFY2(m_errors.shown.isEmpty(), qPrintable(m_errors.shown.join(QLatin1Char('\n'))));
        QCOMPARE(previews, 1);
        QCOMPARE(orientation, QPageLayout::Portrait);
        QCOMPARE(shown.title, QStringLiteral("Занятость линии за период c 03.12.2001 по 03.12.2001"));
        QCOMPARE(textOf(shown, QStringLiteral("Memo1")).value(1), QStringLiteral("по тел. номеру: , по TRUNK'у: 20"));
        // The hour template's chart: a point for each hour up to the last row's, the rows'
        // hours (11 and 15 on trunk 20) the only ones with load.
        const PreparedChart *chart = chartOf(shown);
        QVERIFY(chart);
        QCOMPARE(chart->chart.titles, (QStringList{"Общее", "Входящие", "Исходящие"}));
        const QVector<double> total = chart->chart.series.value(0);
        QCOMPARE(total.size(), 16);
        QList<int> loaded;
        for (int x = 0; x < total.size(); ++x)
            if (total.at(x) != 0)
                loaded << x;
        QCOMPARE(loaded, (QList<int>{11, 15}));
        const VariableDictionary &v = w->reports()->choose(ReportChoices::HourOfDay).variables();
        QCOMPARE(v.value(QStringLiteral("atDateAt")).toDate(), QDate(2001, 12, 3));
        QCOMPARE(v.value(QStringLiteral("atDateTo")).toDate(), QDate(2001, 12, 3));
        // The main window's reports are not the day's.
        QVERIFY(!f->reports()->choose(ReportChoices::HourOfDay).variables().contains(QStringLiteral("atDateAt")));
    }

    // A day whose statement fails shows the database's error and opens no window; a lost
    // server session is logged in again at the next report.
    void aFailedDayShowsTheError()
    {
        closeAll();
        CountingPrompt prompt;
        ScriptedServer server(m_fx->path());
        ConnectionSettings s;
        s.driver = QStringLiteral("QOCI");
        s.database = QStringLiteral("ATS");
        TDMC dmc;
        QString fatal;
        QVERIFY2(dmc.load(s, &server, &prompt, &m_errors, &fatal), qPrintable(fatal));
        TForm1 form(&dmc, &m_errors);
        form.FormCreate();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        runWeek(&form, 1);
        QCOMPARE(dmc.OCIQuery2->rowCount(), 7);
        const MainState before = MainState::of(&form, &dmc);
        // The session drops under the day's statement.
        dropSessionUnderToChar();
        QTableView *g = form.DBGridEh1;
        const QModelIndex row = g->model()->index(2, 0);
        doubleClick(g->viewport(), g->visualRect(row).center());
        QCOMPARE(m_errors.shown.size(), 1);
        QVERIFY2(m_errors.shown.first().contains(QLatin1String("ORA-03113")), qPrintable(m_errors.shown.first()));
        QVERIFY(form.findChildren<DayHoursWindow *>().isEmpty());
        QVERIFY(MainState::of(&form, &dmc) == before);
        QCOMPARE(prompt.asked, 1);
        QTest::mouseClick(form.Button2, Qt::LeftButton);
        QCOMPARE(prompt.asked, 2);
        QCOMPARE(m_errors.shown.size(), 1);
        // On the new session the day opens.
        doubleClick(g->viewport(), g->visualRect(row).center());
        QCOMPARE(m_errors.shown.size(), 1);
        QCOMPARE(form.findChildren<DayHoursWindow *>().size(), 1);
        form.close();
    }
};

QTEST_MAIN(tst_DayHours)
#include "tst_dayhours.moc"
