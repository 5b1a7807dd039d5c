// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window/DateEdit.h"
#include "app/window/ForecastDialog.h"
#include "app/window/TForm1.h"
#include "data/DatabaseThread.h"
#include "data/TDMC.h"
#include "print/preview/ReportPreviewDialog.h"
#include "report/Clock.h"
#include "report/gui/ResultChart.h"
#include "report/traffic/ErlangB.h"

#include "../common/FixtureDb.h"
#include "../common/TestSupport.h"

#include <QAction>
#include "report/gui/ChartView.h"
#include <QComboBox>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

#include <functional>

// Drives the load forecast dialog through the real main window, over a fixture database whose two
// years of calls give loads that can be worked out by hand. Before each test and each data row
// init() rebuilds the database, the data module and the window, so one test's changes do not reach
// the next. A test of the dialog usually makes a report with runReport(), then gives withDialog()
// a way to open the dialog and a function that examines it while it is modal. Messages collect in
// m_errors, which the tests check afterwards. The database thread is shared: it starts before the
// first test and ends after the last window and connection are gone.
class tst_ForecastDialog : public QObject
{
    Q_OBJECT

    std::unique_ptr<FixtureDb> m_fx;
    // Declared before m_form, which is built on its raw pointer: members are destroyed in reverse
    // order, so the window goes first.
    std::unique_ptr<TDMC> m_dmc;
    std::unique_ptr<TForm1> m_form;
    RecordingErrors m_errors;

    // Today is 15.01.2002: the 24 months are 01.2000 – 12.2001, month index m = 0 … 23.
    // Every day at 12:00 trunk 10 carries 72·(m + 1) seconds (0,02·(m + 1) erlangs in the
    // busy hour), trunk 20 and trunk 30 half an hour each (0,5 erlangs, flat).
    // Channels: trunk 10 has 4 (0,869 erlangs at 1 %: the line passes it at index 43,
    // 08.2003), trunk 20 has 5 (1,36 erlangs: never), trunk 30 has 1 (0,0101: already short).
    void start()
    {
        // The previous test's objects are still here. They go in the reverse order of their
        // making: the window before the data module it was built on, and the connection before the
        // fixture it reads.
        m_form.reset();
        m_dmc.reset();
        dropDefaultConnection();
        m_fx.reset();
        m_fx = std::make_unique<FixtureDb>();
        m_fx->exec(QStringLiteral("INSERT INTO ATS_DB VALUES (10, 100), (20, 100), (30, 100)"));
        m_fx->exec(QStringLiteral("INSERT INTO vedun_holding VALUES (1, 'ООО «Связь»')"));
        // 731 days with 3 calls each make 2193 calls; one transaction spares a commit for every
        // one of them.
        m_fx->exec(QStringLiteral("BEGIN"));
        const QDate first(2000, 1, 1);
        for (QDate d = first; d <= QDate(2001, 12, 31); d = d.addDays(1)) {
            // Months since 01.2000: December 2001 gives 12 + 12 - 1 = 23, so trunk 10 then carries
            // 72 · 24 = 1728 seconds a day, or 0,48 erlangs.
            const int m = (d.year() - 2000) * 12 + d.month() - 1;
            const QString at = d.toString(Qt::ISODate) + QStringLiteral(" 12:00:00");
            m_fx->addCall(at, 72 * (m + 1), 0, 1, 10);
            // Trunk 20 has its half hour in the other duration argument than trunk 30. Both must
            // come out as 1800 / 3600 = 0,5 erlangs, so the forecast has to count both directions.
            m_fx->addCall(at, 0, 1800, 1, 20);
            m_fx->addCall(at, 1800, 0, 1, 30);
        }
        m_fx->exec(QStringLiteral("COMMIT"));
        // The expected months hang on this date: on 15.01.2002 the last complete month is 12.2001.
        Clock::set(QDateTime(QDate(2002, 1, 15), QTime(10, 0)));

        ConnectionSettings s;
        s.database = m_fx->path();
        s.trunkChannels = {{10, 4}, {20, 5}, {30, 1}};
        // Static because load() gets its address and m_dmc lives on after start() returns.
        static SqlConnector connector;
        QString why;
        m_dmc = std::make_unique<TDMC>();
        // A failed check leaves start() alone, but Qt Test records it, and as init() is the caller
        // the test function is then not run.
        QVERIFY2(m_dmc->load(s, &connector, nullptr, &m_errors, &why), qPrintable(why));
        m_form = std::make_unique<TForm1>(m_dmc.get(), &m_errors);
        m_form->FormCreate();
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        // Tests count messages exactly, so anything shown during start-up is dropped here.
        m_errors.shown.clear();
    }

    // Reports on December 2001 alone, so that a forecast over 24 months cannot have taken its
    // period from the report. The enabled Button6 shows that the report was made. A failure here
    // returns from this helper only; the calling test goes on.
    void runReport()
    {
        TForm1 *f = m_form.get();
        f->DateEditAt->setText(QStringLiteral("01.12.2001"));
        f->DateEditTo->setText(QStringLiteral("31.12.2001"));
        QTest::mouseClick(f->Button2, Qt::LeftButton);
        QVERIFY(f->Button6->isEnabled());
    }

    // A right click on the grid or on the chart and a click on the menu's item, or the shortcut.
    void openForecast(const QString &how)
    {
        TForm1 *f = m_form.get();
        if (how == QLatin1String("shortcut")) {
            QTest::keySequence(f, TForm1::forecastShortcut());
            return;
        }
        // The grid gets its mouse events on its viewport, the chart on itself.
        QWidget *target = how == QLatin1String("grid") ? f->DBGridEh1->viewport() : static_cast<QWidget *>(f->DBChart1);
        const QPoint at(target->width() / 2, target->height() / 3);
        QTest::mouseClick(target, Qt::RightButton, Qt::NoModifier, at);
        // QTest's right click delivers mouse events but no context menu request, so the request is
        // sent by hand. The steps below run while the menu is open, so its handler has to return
        // without waiting for a choice.
        QContextMenuEvent request(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
        QApplication::sendEvent(target, &request);
        auto *menu = f->findChild<QMenu *>(QStringLiteral("contextMenu"));
        QVERIFY(menu);
        QVERIFY(QTest::qWaitFor([&] { return menu->isVisible(); }, 2000));
        // Waits past the double-click interval, so that the click on the item counts as one of its
        // own and not as part of the click that opened the menu.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        QCOMPARE(f->forecastAction()->text(), QStringLiteral("Прогноз нагрузки…"));
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(f->forecastAction()).center());
    }

    // Runs `open`, and `look` on the dialog once it shows; closes it after.
    int withDialog(const std::function<void()> &open, const std::function<void(ForecastDialog *)> &look)
    {
        int seen = 0;
        QTimer poll;
        // open() may not return until the dialog is closed, so the dialog is looked for from a
        // timer, which also fires in the dialog's own event loop.
        connect(&poll, &QTimer::timeout, this, [&] {
            if (auto *d = qobject_cast<ForecastDialog *>(QApplication::activeModalWidget())) {
                // Stopped before look() runs: look() may process events itself, and another tick
                // would then call it a second time.
                poll.stop();
                ++seen;
                look(d);
                // Reached even when a check in look() fails, since that returns from look() alone.
                // Without it a modal dialog would keep open() waiting.
                d->reject();
            }
        });
        poll.start(20);
        open();
        // If open() came back with no dialog seen, one may still be on its way. For tests that
        // expect none, these 300 ms, about 15 ticks, are the time it is given to appear.
        if (!seen)
            (void)QTest::qWaitFor([&] { return seen > 0; }, 300);
        poll.stop();
        // Closing the dialog does not give the activation back on the offscreen platform, and
        // later keys need an active window.
        m_form->activateWindow();
        return seen;
    }

    // The trunk table's cell in the line of `trunk` under the column titled `columnStart`,
    // or else the first whose title begins so.
    static QString cell(QTableWidget *t, const QString &trunk, const QString &columnStart)
    {
        int column = -1;
        for (int c = t->columnCount() - 1; c >= 0; --c) {
            const QString title = t->horizontalHeaderItem(c)->text();
            // An exact title replaces a column already found by its beginning, wherever the two
            // stand.
            if (title == columnStart || (column < 0 && title.startsWith(columnStart)))
                column = c;
        }
        // A missing column or line comes back as a text of its own, so the caller's QCOMPARE fails
        // and prints what was not found.
        if (column < 0)
            return QStringLiteral("<no column %1>").arg(columnStart);
        for (int r = 0; r < t->rowCount(); ++r)
            if (t->item(r, 0) && t->item(r, 0)->text() == trunk)
                return t->item(r, column) ? t->item(r, column)->text() : QString();
        return QStringLiteral("<no line %1>").arg(trunk);
    }

    // Null when no line's name begins so; check it before use. Look the line up again after
    // another trunk is picked or the forecast is run again, as the chart then has a new picture.
    static const ChartLine *line(ForecastDialog *d, const QString &nameStart)
    {
        for (const ChartLine &l : d->chart->picture().lines)
            if (l.name.startsWith(nameStart))
                return &l;
        return nullptr;
    }

    // Null is an expected answer too: the chart of all calls has no channel limit.
    static const ChartLimit *limit(ForecastDialog *d, const QString &nameStart)
    {
        for (const ChartLimit &l : d->chart->picture().limits)
            if (l.name.startsWith(nameStart))
                return &l;
        return nullptr;
    }

    // Gives the computed figures behind the table's texts, for checks finer than the displayed
    // form. Null for a trunk the result does not hold.
    static const TrafficForecast::Trunk *trunk(ForecastDialog *d, qint64 number)
    {
        for (const TrafficForecast::Trunk &t : d->result().trunks)
            if (t.trunk == number)
                return &t;
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        // HandlingEvents keeps timers and keys served while the test waits for a statement;
        // escapeStopsTheStatement() could not press Esc otherwise.
        DatabaseThread::start(DatabaseThread::Waiting::HandlingEvents);
    }

    void cleanupTestCase()
    {
        // Window, data module and connection go before the database thread is finished, in the
        // same order as in start().
        m_form.reset();
        m_dmc.reset();
        dropDefaultConnection();
        Clock::set(QDateTime());
        QVERIFY(DatabaseThread::finish());
    }

    void init()
    {
        start();
    }

    // The traffic one group's channels carry at 1 %, as the published Erlang B tables give it.
    void channelLimit_data()
    {
        QTest::addColumn<int>("channels");
        QTest::addColumn<double>("erlangs");
        // With one channel the loss is a / (1 + a), so 1 % gives a = 0,01 / 0,99 = 0,0101.
        QTest::newRow("1") << 1 << 0.0101;
        QTest::newRow("2") << 2 << 0.153;
        QTest::newRow("5") << 5 << 1.361;
        QTest::newRow("10") << 10 << 4.461;
    }
    void channelLimit()
    {
        QFETCH(int, channels);
        QFETCH(double, erlangs);
        const double limit = ForecastDialog::channelLimit(channels, 0.01);
        QVERIFY2(std::abs(limit - erlangs) < 0.0006, qPrintable(QString::number(limit)));
        // Together these two checks pin the limit from both sides: at the limit the channels are
        // enough, and 0,1 % above it they are not. For 5 channels that is about 1,361 against
        // 1,362 erlangs.
        QVERIFY(ErlangB::linesNeeded(limit, 0.01) <= channels);
        QVERIFY(ErlangB::linesNeeded(limit * 1.001, 0.01) > channels);
    }

    // Before any report there are no choices: the action says so and opens nothing.
    void beforeAnyReport()
    {
        // The empty look() is not expected to run; the result 0 comes after withDialog()'s wait
        // has passed.
        const int seen = withDialog([&] { openForecast(QStringLiteral("grid")); }, [](ForecastDialog *) {});
        QCOMPARE(seen, 0);
        QCOMPARE(m_errors.shown.size(), 1);
        QVERIFY2(m_errors.shown.first().startsWith(QStringLiteral("Сначала сформируйте отчёт")),
                 qPrintable(m_errors.shown.first()));
    }

    // Each way in opens the forecast of the last report's choices over the 24 months before
    // today, whatever period the report had; the table gives each trunk's month.
    void opensOnTheLastReport_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("grid") << QStringLiteral("grid");
        QTest::newRow("chart") << QStringLiteral("chart");
        QTest::newRow("shortcut") << QStringLiteral("shortcut");
    }
    void opensOnTheLastReport()
    {
        QFETCH(QString, how);
        runReport();
        QCOMPARE(m_form->forecastShortcut(), QKeySequence(QStringLiteral("Ctrl+K")));
        const int seen = withDialog([&] { openForecast(how); }, [&](ForecastDialog *d) {
            QVERIFY(d->isVisible());
            QCOMPARE(d->runs(), 1);
            QCOMPARE(d->monthsBox->text(), QStringLiteral("24"));
            QVERIFY2(d->title->text().startsWith(QStringLiteral("Прогноз по месяцам: 01.2000–12.2001; компания ООО «Связь»")),
                     qPrintable(d->title->text()));
            const TrafficForecast::Result &r = d->result();
            QCOMPARE(r.months.size(), 24);
            QCOMPARE(r.months.first().first, QDate(2000, 1, 1));
            // Only trunk 10 grows, so the slope of all calls is its 0,02 a month. At month 0 the
            // three trunks add up to 0,02 + 0,5 + 0,5 = 1,02.
            QVERIFY(std::abs(r.fit.slope - 0.02) < 1e-9);
            QVERIFY(std::abs(r.fit.intercept - 1.02) < 1e-9);

            QTableWidget *t = d->trunks;
            QCOMPARE(t->rowCount(), 3);
            // Trunk 10 reaches 0,02 · 43 = 0,86 at index 42 and 0,88 at index 43, the first above
            // 0,869; 43 months after 01.2000 is 08.2003. Trunk 30's 0,5 is over 0,0101 from the
            // start, and trunk 20's flat 0,5 stays under 1,36.
            QCOMPARE(cell(t, QStringLiteral("10"), QStringLiteral("Линий не хватит с")), QStringLiteral("2003-08"));
            QCOMPARE(cell(t, QStringLiteral("30"), QStringLiteral("Линий не хватит с")), QStringLiteral("уже сейчас"));
            QCOMPARE(cell(t, QStringLiteral("20"), QStringLiteral("Линий не хватит с")), QStringLiteral("не в ближайшие 36 мес."));
            QCOMPARE(cell(t, QStringLiteral("20"), QStringLiteral("Каналов")), QStringLiteral("5"));

            // All calls on the chart: the 24 months and the line over 24 + 36 months.
            QCOMPARE(d->shown->currentText(), QStringLiteral("Все звонки"));
            const ChartLine *measured = line(d, QStringLiteral("Нагрузка в ЧНН"));
            QVERIFY(measured);
            QCOMPARE(measured->points.size(), 24);
            // The last measured month, index 23: 0,48 + 0,5 + 0,5 = 1,48.
            QVERIFY(std::abs(measured->points.at(23).y() - 1.48) < 1e-9);
            QVERIFY(measured->marks);
            const ChartLine *trend = line(d, QStringLiteral("Тренд"));
            QVERIFY(trend);
            // 24 measured and 36 projected months have the indexes 0 to 59, so the line ends at
            // 1,02 + 1,18 = 2,20 erlangs.
            QCOMPARE(trend->points.constLast().x(), 59.0);
            QVERIFY(std::abs(trend->points.constLast().y() - (1.02 + 0.02 * 59)) < 1e-9);
            QCOMPARE(trend->style, Qt::DashLine);
            QVERIFY(!limit(d, QStringLiteral("Предел")));
            // The projected months shaded, after the measured ones.
            QCOMPARE(d->chart->picture().bands.size(), 1);
            // Months stand at whole numbers, so the band starts halfway between the last measured
            // month, 23, and the first projected one, 24. It ends half a step past month 59, at
            // the edge of the chart.
            QCOMPARE(d->chart->picture().bands.at(0).from, 23.5);
            QCOMPARE(d->chart->picture().bands.at(0).to, 59.5);
            QCOMPARE(d->chart->picture().xMax, 59.5);
        });
        // If the dialog never showed, none of the checks above would have run; the count makes
        // that a failure.
        QCOMPARE(seen, 1);
        QVERIFY2(m_errors.shown.isEmpty(), qPrintable(m_errors.shown.join(QLatin1Char('\n'))));
    }

    // A trunk picked in the box or in the table is drawn with the traffic its channels carry.
    void pickedTrunkOnTheChart()
    {
        runReport();
        withDialog([&] { openForecast(QStringLiteral("shortcut")); }, [&](ForecastDialog *d) {
            QTest::mouseClick(d->shown, Qt::LeftButton);
            // The click opened the list, which has the focus now. It is closed first, so that Down
            // goes to the closed box and moves from "Все звонки" to the next entry.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); // the popup
            d->shown->setFocus();
            QTest::keyClick(d->shown, Qt::Key_Down);
            QCOMPARE(d->shown->currentText(), QStringLiteral("Транк 10 (4 канала)"));
            QVERIFY2(d->chart->picture().title.endsWith(QStringLiteral("транк 10; линий не хватит с 2003-08")),
                     qPrintable(d->chart->picture().title));
            const ChartLimit *channels = limit(d, QStringLiteral("Предел каналов (4) при потерях 1 %"));
            QVERIFY(channels);
            QVERIFY(std::abs(channels->value - 0.8694) < 0.0005);
            const ChartLine *measured = line(d, QStringLiteral("Нагрузка в ЧНН"));
            QVERIFY(measured);
            // 72 / 3600 = 0,02: the trunk alone, where all calls give 1,02 for the same month.
            QVERIFY(std::abs(measured->points.at(0).y() - 0.02) < 1e-9);

            // The third line of the table: trunk 30, already short.
            QTableWidget *t = d->trunks;
            // Relies on the lines standing in the order 10, 20, 30. The item's rectangle is in
            // viewport coordinates, so the click goes to the viewport.
            const QRect third = t->visualItemRect(t->item(2, 0));
            QTest::mouseClick(t->viewport(), Qt::LeftButton, Qt::NoModifier, third.center());
            QCOMPARE(d->shown->currentText(), QStringLiteral("Транк 30 (1 канал)"));
            QVERIFY2(d->chart->picture().title.endsWith(QStringLiteral("; линий уже не хватает")),
                     qPrintable(d->chart->picture().title));
        });
        QVERIFY2(m_errors.shown.isEmpty(), qPrintable(m_errors.shown.join(QLatin1Char('\n'))));
    }

    // A new number of months runs the forecast again on Enter; a number outside 3 … 120 or
    // no number says so and runs nothing.
    void newMonthsOnEnter()
    {
        runReport();
        withDialog([&] { openForecast(QStringLiteral("grid")); }, [&](ForecastDialog *d) {
            QLineEdit *e = d->monthsBox;
            QTest::mouseClick(e, Qt::LeftButton);
            // Selects the 24, so that the typed number replaces it.
            QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(e, "12");
            // Typing alone runs nothing; the new run comes with Enter.
            QCOMPARE(d->runs(), 1);
            QTest::keyClick(e, Qt::Key_Return);
            QCOMPARE(d->runs(), 2);
            QVERIFY(d->isVisible());
            QCOMPARE(d->months(), 12);
            QVERIFY2(d->title->text().startsWith(QStringLiteral("Прогноз по месяцам: 01.2001–12.2001")),
                     qPrintable(d->title->text()));
            QCOMPARE(d->result().months.size(), 12);
            QCOMPARE(line(d, QStringLiteral("Нагрузка в ЧНН"))->points.size(), 12);
            // From 01.2001 trunk 10's line starts at 0,26 erlangs and still passes 0,869 in 08.2003.
            QVERIFY(std::abs(trunk(d, 10)->fit.intercept - 0.26) < 1e-9);
            // Counted from 01.2001 the crossing is at index 31: 0,26 + 0,02 · 30 = 0,86 is still
            // under the limit, 0,26 + 0,02 · 31 = 0,88 is over it. The date does not move with the
            // start of the period.
            QCOMPARE(cell(d->trunks, QStringLiteral("10"), QStringLiteral("Линий не хватит с")), QStringLiteral("2003-08"));

            // 2 and 121 lie just outside the range; the others are not whole numbers. Enter must
            // also leave the dialog open each time.
            for (const char *bad : {"2", "121", "x", "12,5", ""}) {
                QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
                // Needed for the empty text: keyClicks() then types nothing, and the selected old
                // text would stay.
                QTest::keyClick(e, Qt::Key_Backspace);
                QTest::keyClicks(e, bad);
                QTest::keyClick(e, Qt::Key_Return);
                QCOMPARE(d->monthsHint->text(), QStringLiteral("Введите целое число месяцев от 3 до 120"));
                QCOMPARE(d->runs(), 2);
                QVERIFY(d->isVisible());
            }
            QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(e, "12");
            // The hint goes as soon as the text is a valid number, before Enter is pressed.
            QVERIFY(d->monthsHint->text().isEmpty());
            // The same months again: nothing to run.
            QTest::keyClick(e, Qt::Key_Enter);
            QCOMPARE(d->runs(), 2);
            QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
            // The lower bound itself is accepted. This Enter is the keypad's; the first run used
            // Return.
            QTest::keyClicks(e, "3");
            QTest::keyClick(e, Qt::Key_Enter);
            QCOMPARE(d->runs(), 3);
            QCOMPARE(d->result().months.size(), 3);
        });
        QVERIFY2(m_errors.shown.isEmpty(), qPrintable(m_errors.shown.join(QLatin1Char('\n'))));
    }

    // Esc while the statement of new months runs closes the dialog and stops the statement,
    // without an error.
    void escapeStopsTheStatement()
    {
        runReport();
        bool stoppedRunning = false;
        QElapsedTimer took;
        withDialog([&] { openForecast(QStringLiteral("grid")); }, [&](ForecastDialog *d) {
            // Slowed after the dialog has opened, so the first forecast runs at full speed and the
            // next statement is the one to be stopped.
            m_fx->makeCallsSlow(2000000000); // minutes, unless stopped
            QLineEdit *e = d->monthsBox;
            QTest::mouseClick(e, Qt::LeftButton);
            QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(e, "36");
            // Set before Return is pressed, because that key press comes back only when the
            // statement has ended. The timer fires during that wait.
            QTimer::singleShot(400, d, [&, d] {
                stoppedRunning = DatabaseThread::isBusy();
                QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : d, Qt::Key_Escape);
            });
            took.start();
            QTest::keyClick(e, Qt::Key_Return);
            // runs() counts the stopped run as well, while months() keeps the 24 of the last
            // forecast that was completed.
            QCOMPARE(d->runs(), 2);
            QVERIFY(!d->isVisible());
            QCOMPARE(d->months(), 24);
        });
        // Proves that Esc came while the statement was running; one that had already ended would
        // make the other checks pass without stopping anything.
        QVERIFY(stoppedRunning);
        QVERIFY2(took.elapsed() < 20000, qPrintable(QString::number(took.elapsed())));
        QVERIFY(!DatabaseThread::isBusy());
        QVERIFY2(m_errors.shown.isEmpty(), qPrintable(m_errors.shown.join('|')));
    }

    // "Печать" opens the preview of the forecast's page.
    void print()
    {
        runReport();
        int previews = 0;
        int pages = 0;
        withDialog([&] { openForecast(QStringLiteral("chart")); }, [&](ForecastDialog *d) {
            QTimer closer;
            connect(&closer, &QTimer::timeout, this, [&] {
                // The preview is modal above the forecast, so it is the active modal widget while
                // it is open. The pages are counted before it is closed, and the click below
                // returns after that.
                if (auto *p = qobject_cast<ReportPreviewDialog *>(QApplication::activeModalWidget())) {
                    ++previews;
                    pages = p->previewWidget()->pageCount();
                    p->reject();
                }
            });
            closer.start(20);
            QTest::mouseClick(d->printButton, Qt::LeftButton);
            closer.stop();
            QVERIFY(d->isVisible());
        });
        QCOMPARE(previews, 1);
        QVERIFY(pages >= 1);
        QVERIFY2(m_errors.shown.isEmpty(), qPrintable(m_errors.shown.join(QLatin1Char('\n'))));
    }

    // A statement that fails is shown through the window's error display; no dialog opens.
    void databaseError()
    {
        runReport();
        // Renamed after the report, which still finds it, so the forecast's own statement is the
        // one that fails. The check for the name below tells this error from the message about a
        // missing report.
        m_fx->exec(QStringLiteral("ALTER TABLE v_ats_2 RENAME TO v_ats_2_gone"));
        const int seen = withDialog([&] { openForecast(QStringLiteral("shortcut")); }, [](ForecastDialog *) {});
        QCOMPARE(seen, 0);
        QCOMPARE(m_errors.shown.size(), 1);
        QVERIFY2(m_errors.shown.first().contains(QStringLiteral("v_ats_2")), qPrintable(m_errors.shown.first()));
    }
};

// The class is declared in a .cpp file, so the moc output is included below; without it the
// program would not link.
QTEST_MAIN(tst_ForecastDialog)
#include "tst_forecastdialog.moc"
