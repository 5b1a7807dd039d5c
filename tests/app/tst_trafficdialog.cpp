// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window/DateEdit.h"
#include "app/window/TForm1.h"
#include "app/window/TrafficDialog.h"
#include "data/Connector.h"
#include "data/DatabaseThread.h"
#include "data/Settings.h"
#include "data/TDMC.h"
#include "print/preview/ReportPreviewDialog.h"
#include "report/gui/ResultChart.h"
#include "report/traffic/TrafficRun.h"
#include "report/traffic/TrafficSummary.h"

#include "../common/FixtureDb.h"
#include "../common/TestSupport.h"
#include "../common/WindowUnderTest.h"

#include <QAction>
#include "report/gui/ChartView.h"
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QSqlDatabase>
#include <QTableView>
#include <QTableWidget>
#include <QElapsedTimer>
#include <QTimer>
#include <QtTest>

#include <functional>

class tst_TrafficDialog : public QObject
{
    Q_OBJECT

    std::unique_ptr<FixtureDb> m_fx;
    std::unique_ptr<TDMC> m_dmc;
    std::unique_ptr<TForm1> m_form;
    RecordingErrors m_errors;

    // December 2001: on the 3rd, 4th and 5th one incoming call on trunk 10 and one outgoing
    // on trunk 20, both 12:00 to 12:30. November: one call of half an hour on the 5th and
    // the 6th, inside the period four weeks earlier (03.11 – 03.12). `channels`: the
    // settings' [trunks].
    void start(const QMap<qint64, int> &channels = {}, const QStringList &moreCalls = {})
    {
        m_form.reset();
        m_dmc.reset();
        dropDefaultConnection();
        m_fx.reset();
        m_fx = std::make_unique<FixtureDb>();
        m_fx->exec(QStringLiteral("INSERT INTO ATS_DB VALUES (10, 100), (20, 100)"));
        m_fx->exec(QStringLiteral("INSERT INTO vedun_holding VALUES (1, 'ООО «Связь»')"));
        for (const char *day : {"2001-12-03", "2001-12-04", "2001-12-05"}) {
            m_fx->addCall(QLatin1String(day) + QStringLiteral(" 12:00:00"), 1800, 0, 1, 10);
            m_fx->addCall(QLatin1String(day) + QStringLiteral(" 12:00:00"), 0, 1800, 1, 20);
        }
        m_fx->addCall(QStringLiteral("2001-11-05 12:00:00"), 1800, 0, 1, 10);
        m_fx->addCall(QStringLiteral("2001-11-06 12:00:00"), 1800, 0, 1, 10);
        for (const QString &at : moreCalls)
            m_fx->addCall(at, 600, 0, 1, 10);
        // The window as the program shows it, on settings with these channels.
        m_dmc = std::make_unique<TDMC>();
        ConnectionSettings settings;
        settings.database = m_fx->path();
        settings.trunkChannels = channels;
        static SqlConnector connector;
        QString why;
        QVERIFY2(m_dmc->load(settings, &connector, nullptr, &m_errors, &why), qPrintable(why));
        m_form = std::make_unique<TForm1>(m_dmc.get(), &m_errors);
        m_form->FormCreate();
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        m_errors.shown.clear();
    }

    void runDecember()
    {
        TForm1 *f = m_form.get();
        f->DateEditAt->setText(QStringLiteral("01.12.2001"));
        f->DateEditTo->setText(QStringLiteral("31.12.2001"));
        QTest::mouseClick(f->Button2, Qt::LeftButton);
        QVERIFY(f->Button6->isEnabled());
    }

    // Opens the action the way `how` says: a right click on the grid or on the chart and a
    // click on the menu's item, or the shortcut.
    void openAnalysis(const QString &how)
    {
        TForm1 *f = m_form.get();
        if (how == QLatin1String("shortcut")) {
            QTest::keySequence(f, TForm1::trafficShortcut());
            return;
        }
        QWidget *target = how == QLatin1String("grid") ? f->DBGridEh1->viewport() : static_cast<QWidget *>(f->DBChart1);
        const QPoint at(target->width() / 2, target->height() / 3);
        // A right click, and the context menu request the window system makes of it (the
        // test's mouse events do not pass through the window system).
        QTest::mouseClick(target, Qt::RightButton, Qt::NoModifier, at);
        QContextMenuEvent request(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
        QApplication::sendEvent(target, &request);
        auto *menu = f->findChild<QMenu *>(QStringLiteral("contextMenu"));
        QVERIFY(menu);
        QVERIFY(QTest::qWaitFor([&] { return menu->isVisible(); }, 2000));
        QVERIFY(QRect(target->mapToGlobal(QPoint(0, 0)), target->size()).contains(menu->pos()));
        // A release right after the menu opens belongs to the opening click.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        const QRect item = menu->actionGeometry(f->trafficAction());
        QCOMPARE(f->trafficAction()->text(), QStringLiteral("Анализ нагрузки…"));
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, item.center());
    }

    // Runs `open`, and `look` on the dialog once it shows; closes it after.
    int withDialog(const std::function<void()> &open, const std::function<void(TrafficDialog *)> &look)
    {
        int seen = 0;
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            if (auto *d = qobject_cast<TrafficDialog *>(QApplication::activeModalWidget())) {
                poll.stop();
                ++seen;
                look(d);
                d->reject();
            }
        });
        poll.start(20);
        open();
        // A menu item's dialog opens after the click has returned.
        if (!seen)
            (void)QTest::qWaitFor([&] { return seen > 0; }, 300);
        poll.stop();
        m_form->activateWindow();
        return seen;
    }

    static QString cell(QTableWidget *t, const QString &label, int column)
    {
        for (int r = 0; r < t->rowCount(); ++r)
            if (t->item(r, 0) && t->item(r, 0)->text() == label)
                return t->item(r, column) ? t->item(r, column)->text() : QString();
        return QStringLiteral("<no line %1>").arg(label);
    }

    // The trunk table's cell of the row under the column's title.
    static QString trunkCell(TrafficDialog *d, int row, const QString &title)
    {
        for (int c = 0; c < d->trunks->columnCount(); ++c)
            if (d->trunks->horizontalHeaderItem(c)->text() == title)
                return d->trunks->item(row, c) ? d->trunks->item(row, c)->text() : QString();
        return QStringLiteral("<no column %1>").arg(title);
    }

    static const ChartLine *series(TrafficDialog *d, const QString &name)
    {
        for (const ChartLine &l : d->chart->picture().lines)
            if (l.name == name)
                return &l;
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        // As the program runs its window: every statement on the database thread.
        DatabaseThread::start(DatabaseThread::Waiting::HandlingEvents);
    }

    void cleanupTestCase()
    {
        m_form.reset();
        m_dmc.reset();
        dropDefaultConnection();
        QVERIFY(DatabaseThread::finish());
    }

    void init()
    {
        start();
    }

    // The earlier period's figures are asked for while the dialog shows; closing it (Esc)
    // while they are read stops their statement, and the dialog goes without an error.
    void closingTheDialogStopsItsComparison()
    {
        runDecember();
        bool stoppedRunning = false;
        int runs = 0;
        QElapsedTimer took;
        withDialog([&] { openAnalysis(QStringLiteral("grid")); }, [&](TrafficDialog *d) {
            m_fx->makeCallsSlow(2000000000); // minutes, unless stopped
            QTimer::singleShot(400, d, [&, d] {
                stoppedRunning = DatabaseThread::isBusy();
                QTest::keyClick(d, Qt::Key_Escape);
            });
            took.start();
            QTest::mouseClick(d->compare, Qt::LeftButton);
            runs = d->runs();
            QVERIFY(!d->compare->isChecked());
            QVERIFY(!d->isVisible());
        });
        QVERIFY(stoppedRunning);
        QVERIFY2(took.elapsed() < 20000, qPrintable(QString::number(took.elapsed())));
        QCOMPARE(runs, 2);
        QVERIFY(!DatabaseThread::isBusy());
        QVERIFY2(m_errors.shown.isEmpty(), qPrintable(m_errors.shown.join('|')));
    }

    // Before any report there are no choices to analyse: the action says so and opens nothing.
    void beforeAnyReport_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("grid") << QStringLiteral("grid");
        QTest::newRow("chart") << QStringLiteral("chart");
        QTest::newRow("shortcut") << QStringLiteral("shortcut");
    }
    void beforeAnyReport()
    {
        QFETCH(QString, how);
        const int seen = withDialog([&] { openAnalysis(how); }, [](TrafficDialog *) {});
        QCOMPARE(seen, 0);
        QCOMPARE(m_errors.shown.size(), 1);
        QVERIFY2(m_errors.shown.first().startsWith(QStringLiteral("Сначала сформируйте отчёт")),
                 qPrintable(m_errors.shown.first()));
    }

    // Each way in opens the dialog on the last report's choices; its figures are those of the
    // analysis on the same rows.
    void opensOnTheLastReport_data()
    {
        beforeAnyReport_data();
    }
    void opensOnTheLastReport()
    {
        QFETCH(QString, how);
        runDecember();
        TForm1 *f = m_form.get();
        const ReportChoices choices = f->choices();
        // Changing the period after the report leaves the analysis on the report's.
        f->DateEditAt->setText(QStringLiteral("10.12.2001"));
        const TrafficRun::Outcome expected =
            TrafficRun::run(QLatin1String(QSqlDatabase::defaultConnection), choices, TrafficRun::Options());
        QVERIFY(expected.ran);
        QCOMPARE(expected.result.busyHour, 12);

        const int seen = withDialog([&] { openAnalysis(how); }, [&](TrafficDialog *d) {
            QVERIFY(d->isVisible());
            QCOMPARE(d->runs(), 1);
            QVERIFY2(d->title->text().startsWith(QStringLiteral("Период 01.12.2001 – 31.12.2001")),
                     qPrintable(d->title->text()));
            QTableWidget *s = d->summary;
            QCOMPARE(cell(s, QStringLiteral("Дней в расчёте"), 1), QStringLiteral("31"));
            QCOMPARE(cell(s, QStringLiteral("Час наибольшей нагрузки (ЧНН)"), 1), QStringLiteral("12:00–13:00"));
            // 3 erlang-hours over 31 days at 12 o'clock; each of the 3 days peaks at 1 erlang.
            QCOMPARE(cell(s, QStringLiteral("Нагрузка в ЧНН, Эрл"), 1), QStringLiteral("0,10"));
            QCOMPARE(cell(s, QStringLiteral("Средняя дневная пиковая нагрузка (ADPH), Эрл"), 1), QStringLiteral("0,10"));
            QCOMPARE(cell(s, QStringLiteral("Высокая нагрузка (5 наибольших дней), Эрл"), 1), QStringLiteral("0,60"));
            QCOMPARE(cell(s, QStringLiteral("Нормальная нагрузка (30 наибольших дней), Эрл"), 1), QStringLiteral("0,10"));
            QCOMPARE(cell(s, QStringLiteral("Наибольшее число одновременных занятий"), 1), QStringLiteral("2"));
            QCOMPARE(cell(s, QStringLiteral("Когда достигнуто впервые"), 1), QStringLiteral("03.12.2001 12:00:00"));
            QCOMPARE(cell(s, QStringLiteral("Нужно линий для ЧНН при потерях 1 %"), 1),
                     QString::number(expected.result.linesNeededBusyHour));
            // Two calls at once from 12:00 to 12:15 on each of 3 days: 6 / 31 erlangs.
            QCOMPARE(cell(s, QStringLiteral("Средняя дневная пиковая четверть часа (ADPQH), Эрл"), 1),
                     QStringLiteral("0,19"));
            // E.520: the normal load's 0,1 erlangs need 2 lines at 1 % (B(1; 0,1) = 9,1 %,
            // B(2; 0,1) = 0,45 %); the high load's 0,6 erlangs 3 at 7 % (B(2; 0,6) = 10,1 %,
            // B(3; 0,6) = 2,0 %): 3.
            QCOMPARE(cell(s, QStringLiteral("Нужно линий по E.520"), 1), QStringLiteral("3"));
            QCOMPARE(d->result().busyHourErlangs, expected.result.busyHourErlangs);
            QCOMPARE(d->result().adph, expected.result.adph);
            QVERIFY(s->isColumnHidden(2));
            QVERIFY(d->notes->text().contains(QStringLiteral("обслуженная нагрузка")));
            QVERIFY(!d->notes->text().contains(QStringLiteral("записи, а не звонки")));
            QCOMPARE(d->trunks->rowCount(), 2);
            QCOMPARE(d->trunks->item(0, 0)->text(), QStringLiteral("10"));
            QCOMPARE(d->trunks->item(1, 0)->text(), QStringLiteral("20"));
            QCOMPARE(d->trunks->item(0, 3)->text(), QStringLiteral("0,05"));
            // Trunk 10: 0,05 erlangs of normal load, 0,3 of high load: 2 lines either way.
            QCOMPARE(trunkCell(d, 0, QStringLiteral("Нужно линий по E.520")), QStringLiteral("2"));
            QCOMPARE(trunkCell(d, 0, QStringLiteral("Каналов")), QStringLiteral("—"));
            QVERIFY(!d->notes->text().contains(QStringLiteral("расходятся")));
            QVERIFY(d->chart->picture().title.endsWith(QStringLiteral("ЧНН 12:00–13:00")));
            QCOMPARE(d->chart->picture().bands.size(), 1);
            const ChartBand busy = d->chart->picture().bands.at(0);
            QCOMPARE(busy.name, QStringLiteral("ЧНН"));
            QCOMPARE(busy.from, 12.0);
            QCOMPARE(busy.to, 13.0);
            const ChartLine *profile = series(d, QStringLiteral("Нагрузка"));
            QVERIFY(profile);
            QCOMPARE(profile->points.size(), 24);
            QCOMPARE(profile->points.at(12).y(), expected.result.hours[12]);
            const ChartLine *level = series(d, QStringLiteral("ADPH"));
            QVERIFY(level);
            QCOMPARE(level->points.at(0).y(), expected.result.adph);
            QVERIFY(level->style != Qt::SolidLine);
            // The band is drawn shaded from the plot's top to its bottom between 12 and 13.
            const QImage image = d->chart->grab().toImage().convertToFormat(QImage::Format_RGB32);
            const ChartLayout &layout = d->chart->layout();
            QVERIFY(layout.drawn);
            const QColor fill = busy.fill;
            const auto shaded = [&](double hour) {
                const int x = int(layout.map(QPointF(hour, 0)).x());
                int n = 0;
                for (int y = int(layout.plot.top()) + 2; y < int(layout.plot.bottom()) - 2; ++y) {
                    const QColor c = image.pixelColor(x, y);
                    // The band's colour over white, give or take rounding.
                    if (std::abs(c.green() - (255 - (255 - fill.green()) * fill.alpha() / 255)) <= 3 &&
                        std::abs(c.blue() - (255 - (255 - fill.blue()) * fill.alpha() / 255)) <= 3 && c.red() >= 250)
                        ++n;
                }
                return n;
            };
            QVERIFY2(shaded(12.5) > layout.plot.height() / 2, qPrintable(QString::number(shaded(12.5))));
            QCOMPARE(shaded(15.5), 0);
        });
        QCOMPARE(seen, 1);
        QVERIFY2(m_errors.shown.isEmpty(), qPrintable(m_errors.shown.join(QLatin1Char('\n'))));
    }

    // A loss target typed into the dialog recounts the lines needed without a query;
    // a text that is no target leaves the figures and says so.
    void lossTarget()
    {
        runDecember();
        withDialog([&] { openAnalysis(QStringLiteral("shortcut")); }, [&](TrafficDialog *d) {
            QLineEdit *e = d->lossTarget;
            QCOMPARE(e->text(), QStringLiteral("1"));
            QCOMPARE(cell(d->summary, QStringLiteral("Нужно линий для ЧНН при потерях 1 %"), 1), QStringLiteral("2"));
            QCOMPARE(trunkCell(d, 0, QStringLiteral("Нужно линий для ЧНН")), QStringLiteral("2"));
            QTest::mouseClick(e, Qt::LeftButton);
            QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(e, "0.1");
            // 0,097 erlangs: 2 lines lose 0,42 % of the calls, 3 lines 0,014 %; trunk 10's
            // 0,048 erlangs lose 0,11 % on 2 lines.
            QCOMPARE(cell(d->summary, QStringLiteral("Нужно линий для ЧНН при потерях 0,1 %"), 1), QStringLiteral("3"));
            QCOMPARE(trunkCell(d, 0, QStringLiteral("Нужно линий для ЧНН")), QStringLiteral("3"));
            QCOMPARE(d->runs(), 1);
            QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(e, "x");
            QCOMPARE(d->lossTargetHint->text(), QStringLiteral("Введите число больше 0 и меньше 100"));
            QCOMPARE(cell(d->summary, QStringLiteral("Нужно линий для ЧНН при потерях 0,1 %"), 1), QStringLiteral("3"));
            QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(e, "10");
            QVERIFY(d->lossTargetHint->text().isEmpty());
            // A target in the exponent's form prints with its digits: one call in a million
            // needs 5 lines of 0,097 erlangs (B(4) = 3,3·10⁻⁶, B(5) = 6,4·10⁻⁸).
            QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(e, "1e-4");
            QVERIFY(d->lossTargetHint->text().isEmpty());
            QCOMPARE(cell(d->summary, QStringLiteral("Нужно линий для ЧНН при потерях 0,0001 %"), 1), QStringLiteral("5"));
            QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(e, "10");
            // One line loses 8,8 % of 0,097 erlangs.
            QCOMPARE(cell(d->summary, QStringLiteral("Нужно линий для ЧНН при потерях 10 %"), 1), QStringLiteral("1"));
            QCOMPARE(d->runs(), 1);
            // Enter counts again and saves nothing: the dialog has no default button.
            QTimer saveWatch;
            int saveDialogs = 0;
            connect(&saveWatch, &QTimer::timeout, this, [&] {
                if (auto *w = QApplication::activeModalWidget(); w && w != d) {
                    ++saveDialogs;
                    w->close();
                }
            });
            saveWatch.start(20);
            QTest::keyClick(e, Qt::Key_Return);
            QTest::keyClick(e, Qt::Key_Enter);
            QTest::qWait(100);
            saveWatch.stop();
            QCOMPARE(saveDialogs, 0);
            QVERIFY(d->isVisible());
            QCOMPARE(cell(d->summary, QStringLiteral("Нужно линий для ЧНН при потерях 10 %"), 1), QStringLiteral("1"));
        });
    }

    // A text that is no target between 0 and 100 % leaves the figures at the last target
    // typed on the way to it and says so; above all 100 %, where no line would be needed.
    void lossTargetRefused_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("kept");     // the share in force after the last key
        QTest::addColumn<QString>("lines");   // the lines needed at it for the busy hour's 0,097 erlangs
        QTest::newRow("100") << "100" << 0.1 << "1";
        QTest::newRow("100%") << "100%" << 0.1 << "1";
        QTest::newRow("100 %") << "100 %" << 0.1 << "1";
        QTest::newRow("100,0") << "100,0" << 0.1 << "1";
        QTest::newRow("100.00") << "100.00" << 0.1 << "1";
        QTest::newRow("150") << "150" << 0.15 << "1";
        QTest::newRow("0") << "0" << 0.1 << "1";
        QTest::newRow("0,0 %") << "0,0 %" << 0.1 << "1";
        QTest::newRow("negative") << "-1" << 0.1 << "1";
        QTest::newRow("exponent without digits") << "1e" << 0.01 << "2";
        QTest::newRow("exponent alone") << "e1" << 0.1 << "1";
        QTest::newRow("two commas") << "1,,5" << 0.01 << "2";
        QTest::newRow("percent sign alone") << "%" << 0.1 << "1";
    }
    void lossTargetRefused()
    {
        QFETCH(QString, text);
        QFETCH(double, kept);
        QFETCH(QString, lines);
        runDecember();
        const int seen = withDialog([&] { openAnalysis(QStringLiteral("shortcut")); }, [&](TrafficDialog *d) {
            QLineEdit *e = d->lossTarget;
            QTest::mouseClick(e, Qt::LeftButton);
            QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(e, "10");
            QVERIFY(d->lossTargetHint->text().isEmpty());

            QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(e, text.toLatin1().constData());
            QCOMPARE(e->text(), text);
            QCOMPARE(d->lossTargetHint->text(), QStringLiteral("Введите число больше 0 и меньше 100"));
            QCOMPARE(d->result().lossTarget, kept);
            const QString label =
                QStringLiteral("Нужно линий для ЧНН при потерях %1 %").arg(TrafficSummary::percent(kept));
            QCOMPARE(cell(d->summary, label, 1), lines);
            // Trunk 10's 0,048 erlangs need as many.
            QCOMPARE(trunkCell(d, 0, QStringLiteral("Нужно линий для ЧНН")), lines);
            QCOMPARE(d->runs(), 1);
        });
        QCOMPARE(seen, 1);
    }

    // The comparison runs the earlier period once and shows it beside, with the change,
    // and its profile dashed.
    void comparison()
    {
        runDecember();
        withDialog([&] { openAnalysis(QStringLiteral("grid")); }, [&](TrafficDialog *d) {
            QTest::mouseClick(d->compare, Qt::LeftButton);
            QVERIFY(d->compare->isChecked());
            QCOMPARE(d->runs(), 2);
            QVERIFY(!d->summary->isColumnHidden(2));
            QCOMPARE(d->summary->horizontalHeaderItem(2)->text(), QStringLiteral("4 недели ранее"));
            // Earlier: half an hour on 5 and 6 November and the full hour of 3 December: 2/31.
            QCOMPARE(cell(d->summary, QStringLiteral("Нагрузка в ЧНН, Эрл"), 2), QStringLiteral("0,06"));
            QCOMPARE(cell(d->summary, QStringLiteral("Нагрузка в ЧНН, Эрл"), 3), QStringLiteral("+50,0 %"));
            QVERIFY(d->notes->text().contains(QStringLiteral("Для сравнения: 03.11.2001 – 03.12.2001")));
            const ChartLine *before = series(d, QStringLiteral("Ранее"));
            QVERIFY(before);
            QCOMPARE(before->style, Qt::DashLine);
            QCOMPARE(before->points.size(), 24);

            QTest::mouseClick(d->compare, Qt::LeftButton);
            QVERIFY(d->summary->isColumnHidden(2));
            QVERIFY(!series(d, QStringLiteral("Ранее")));
            QTest::mouseClick(d->compare, Qt::LeftButton);
            QCOMPARE(d->runs(), 2);
            QCOMPARE(cell(d->summary, QStringLiteral("Нагрузка в ЧНН, Эрл"), 3), QStringLiteral("+50,0 %"));
        });
    }

    // A trunk with more occupations at once than the settings give it channels: its row
    // marks the channels and says why on the pointer, the notes explain the mark; the
    // printed page carries the same mark.
    void overChannelsMark()
    {
        start({{10, 1}, {20, 4}}, {QStringLiteral("2001-12-04 12:10:00")});
        runDecember();
        const int seen = withDialog([&] { openAnalysis(QStringLiteral("grid")); }, [&](TrafficDialog *d) {
            QCOMPARE(trunkCell(d, 0, QStringLiteral("Транк")), QStringLiteral("10"));
            QCOMPARE(trunkCell(d, 0, QStringLiteral("Каналов")), QStringLiteral("1 !"));
            QCOMPARE(trunkCell(d, 1, QStringLiteral("Каналов")), QStringLiteral("4"));
            QTableWidgetItem *marked = d->trunks->item(0, 1);
            QVERIFY2(marked->toolTip().startsWith(QStringLiteral("Записи и настройки расходятся")),
                     qPrintable(marked->toolTip()));
            QVERIFY(d->trunks->item(1, 1)->toolTip().isEmpty());
            QVERIFY2(d->notes->text().contains(QStringLiteral("«!» у числа каналов: записи и настройки расходятся")),
                     qPrintable(d->notes->text()));
            QVERIFY(d->result().trunks.at(0).overChannels);
            // Trunk 20 on 4 channels: 1,5 erlangs over 31 days in its busy hour.
            QCOMPARE(trunkCell(d, 1, QStringLiteral("Использование, %")), QStringLiteral("1,2"));
            // Typing another target keeps the mark.
            QTest::mouseClick(d->lossTarget, Qt::LeftButton);
            QTest::keyClick(d->lossTarget, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(d->lossTarget, "5");
            QCOMPARE(trunkCell(d, 0, QStringLiteral("Каналов")), QStringLiteral("1 !"));
        });
        QCOMPARE(seen, 1);
    }

    // "Печать" in the dialog opens the preview of the one-page portrait document.
    void print()
    {
        runDecember();
        int previews = 0;
        int pages = 0;
        QPageLayout::Orientation orientation = QPageLayout::Landscape;
        withDialog([&] { openAnalysis(QStringLiteral("chart")); }, [&](TrafficDialog *d) {
            QTimer closer;
            connect(&closer, &QTimer::timeout, this, [&] {
                if (auto *p = qobject_cast<ReportPreviewDialog *>(QApplication::activeModalWidget())) {
                    ++previews;
                    pages = p->previewWidget()->pageCount();
                    orientation = p->previewWidget()->orientation();
                    p->reject();
                }
            });
            closer.start(20);
            QTest::mouseClick(d->printButton, Qt::LeftButton);
            closer.stop();
        });
        QCOMPARE(previews, 1);
        QCOMPARE(pages, 1);
        QCOMPARE(orientation, QPageLayout::Portrait);
        QVERIFY2(m_errors.shown.isEmpty(), qPrintable(m_errors.shown.join(QLatin1Char('\n'))));
    }

    // A statement that fails on the database is shown through the window's error display;
    // no dialog opens.
    void databaseError()
    {
        runDecember();
        m_fx->exec(QStringLiteral("ALTER TABLE v_ats_2 RENAME TO v_ats_2_gone"));
        const int seen = withDialog([&] { openAnalysis(QStringLiteral("shortcut")); }, [](TrafficDialog *) {});
        QCOMPARE(seen, 0);
        QCOMPARE(m_errors.shown.size(), 1);
        QVERIFY2(m_errors.shown.first().contains(QStringLiteral("v_ats_2")), qPrintable(m_errors.shown.first()));
    }
};

QTEST_MAIN(tst_TrafficDialog)
#include "tst_trafficdialog.moc"
