// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window/DateEdit.h"
#include "app/headless/Startup.h"
#include "app/window/TForm1.h"
#include "data/Connector.h"
#include "data/DatabaseThread.h"
#include "data/ErrorDisplay.h"
#include "data/TDMC.h"
#include "print/PrintReports.h"
#include "print/PreparedDocument.h"
#include "print/preview/ReportPreviewDialog.h"
#include "report/Clock.h"
#include "report/gui/ResultChart.h"

#include "../common/DriverRoutes.h"
#include "../common/FixtureDb.h"
#include "../common/SessionDrop.h"
#include "../common/TestSupport.h"

#include <QAbstractItemModel>
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QPointer>
#include <QPrintPreviewWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <cstdio>

#ifdef Q_OS_WIN
#include <windows.h>
#endif


class tst_MainWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<FixtureDb> m_fx;
    std::unique_ptr<TDMC> m_dmc;
    std::unique_ptr<TForm1> m_form;
    RecordingErrors m_errors;

    void start(bool withHolding1 = true)
    {
        m_form.reset();
        m_dmc.reset();
        dropDefaultConnection();
        m_fx.reset();
        m_fx = std::make_unique<FixtureDb>();
        m_fx->exec(QStringLiteral(
            "INSERT INTO ATS_DB VALUES (10, 100), (20, 200), (10, 101), (NULL, 300), (101, 100)"));
        m_fx->exec(QStringLiteral("INSERT INTO ATS_DB VALUES (100000, 2000000)"));
        // The lists' numbers handed over as floating point, as Oracle's NUMBER comes.
        m_fx->exec(QStringLiteral("ALTER TABLE ATS_DB RENAME TO ats_db_rows"));
        m_fx->exec(QStringLiteral("CREATE VIEW ATS_DB AS SELECT CAST(TRUNK_NUMBER AS REAL) TRUNK_NUMBER,"
                                  " CAST(trunk_route_number AS REAL) trunk_route_number FROM ats_db_rows"));
        m_fx->exec(withHolding1 ? QStringLiteral("INSERT INTO vedun_holding VALUES (1, 'ООО «Связь»'), (2, 'АО Телеком')")
                                : QStringLiteral("INSERT INTO vedun_holding VALUES (2, 'АО Телеком')"));
        m_fx->addCall(QStringLiteral("2001-12-03 10:00:00"), 600, 120);
        m_fx->addCall(QStringLiteral("2026-12-14 09:30:00"), 600, 0);
        m_fx->addCall(QStringLiteral("2026-12-16 14:00:00"), 0, 300);
        m_fx->addCall(QStringLiteral("2026-12-16 23:59:59"), 60, 0);
        openWindow();
    }

    // The data module and the window on the fixture's file.
    void openWindow()
    {
        m_dmc = std::make_unique<TDMC>();
        QString fatal;
        QVERIFY2(loadEmbedded(*m_dmc, m_fx->path(), &m_errors, &fatal), qPrintable(fatal));
        m_form = std::make_unique<TForm1>(m_dmc.get(), &m_errors);
        m_form->FormCreate();
        m_form->show();
    }

    // The control a focused widget belongs to: a date edit or combo box for its line edit.
    QWidget *controlOf(QWidget *w) const
    {
        TForm1 *f = m_form.get();
        for (QWidget *c : std::initializer_list<QWidget *>{f->DateEditAt, f->DateEditTo, f->cbTr_Num, f->cbRt_Num,
                                                           f->ID_Comp, f->DBGridEh1, f->DBChart1})
            if (w && (w == c || c->isAncestorOf(w)))
                return c;
        return w;
    }

    // Opens a combo box's list with a click on its arrow, as a person does.
    static QAbstractItemView *openList(QComboBox *c)
    {
        QTest::mouseClick(c, Qt::LeftButton, Qt::NoModifier, QPoint(c->width() - 6, c->height() / 2));
        QAbstractItemView *view = c->view();
        if (!QTest::qWaitFor([&] { return view->isVisible(); }, 2000))
            return nullptr;
        // A release right after the list opens belongs to the opening click.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        return view;
    }

    // Clicks the item with that text in an open list.
    static bool clickItem(QComboBox *c, QAbstractItemView *view, const QString &text)
    {
        const int row = c->findText(text);
        if (row < 0)
            return false;
        const QModelIndex index = view->model()->index(row, c->modelColumn());
        view->scrollTo(index);
        // On a loaded machine the list may still take the first click for the end of the one
        // that opened it; a person clicks again.
        for (int attempt = 0; attempt < 3; ++attempt) {
            QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(index).center());
            if (QTest::qWaitFor([&] { return !view->isVisible(); }, 1000))
                return true;
        }
        return false;
    }

    // Types into a box as a person does: click into it, select what is there, type.
    static void typeInto(QWidget *box, const QString &text)
    {
        QWidget *target = box->focusProxy() ? box->focusProxy() : box;
        if (auto *c = qobject_cast<QComboBox *>(box))
            target = c->lineEdit();
        QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, QPoint(4, target->height() / 2));
        QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(target, Qt::Key_Backspace);
        typeText(target, text);
    }

    // Key presses with their text; keyClicks itself takes ASCII only.
    static void typeText(QWidget *target, const QString &text)
    {
        for (const QChar ch : text) {
            if (ch.unicode() < 128)
                QTest::keyClick(target, char(ch.unicode()));
            else
                QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        }
    }

    // "Сформировать" pressed with the mouse; the value bound for `name` in its statement.
    QVariant reportAndBound(const QString &name)
    {
        TForm1 *f = m_form.get();
        QTest::mouseClick(f->Button2, Qt::LeftButton);
        for (const BoundValue &b : m_dmc->OCIQuery2->binds())
            if (b.name == name)
                return b.value;
        qWarning() << "not bound:" << name << "errors:" << m_errors.shown;
        return QVariant(QStringLiteral("<not bound>"));
    }

    static QStringList items(QComboBox *c)
    {
        QStringList l;
        for (int i = 0; i < c->count(); ++i)
            l << c->itemText(i);
        return l;
    }

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        Clock::set(QDateTime(QDate(2026, 12, 20), QTime(10, 15, 30)));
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
        m_errors.shown.clear();
        start();
    }

    void stateAfterStartUp()
    {
        TForm1 *f = m_form.get();
        QCOMPARE(f->windowTitle(), QStringLiteral("Приложение \"АТС\""));
        QCOMPARE(f->DateEditAt->text(), QStringLiteral("20.12.2026"));
        QCOMPARE(f->DateEditTo->text(), QStringLiteral("20.12.2026"));
        QVERIFY(!f->EndDay->isChecked());
        QVERIFY(f->EndDay->isEnabled());
        QCOMPARE(f->DayCount, QStringLiteral("1"));
        QCOMPARE(f->lblInfoDays->text(), QStringLiteral("Среднее за 1 дн."));
        QVERIFY(f->lblInfoDays->isVisible());
        QCOMPARE(f->typeRepIndex(), 0);
        for (QCheckBox *b : {f->Monday, f->Tuesday, f->Wednesday, f->Thursday, f->Friday, f->Saturday, f->Sunday,
                             f->ToCall})
            QVERIFY(!b->isChecked());
        // Distinct trunks in the database's order with the null one as an empty entry,
        // then exactly one empty entry; routes without an added entry.
        QStringList trunks = items(f->cbTr_Num);
        QCOMPARE(trunks.size(), 6);
        QCOMPARE(trunks.last(), QString());
        trunks.removeLast();
        trunks.sort();
        QCOMPARE(trunks, (QStringList{QString(), "10", "100000", "101", "20"}));
        QStringList routes = items(f->cbRt_Num);
        routes.sort();
        QCOMPARE(routes, (QStringList{"100", "101", "200", "2000000", "300"}));
        QVERIFY(f->cbTr_Num->currentText().isEmpty());
        QVERIFY(f->cbRt_Num->currentText().isEmpty());
        QCOMPARE(f->ID_Comp->currentText(), QStringLiteral("ООО «Связь»"));
        QAbstractItemModel *grid = f->DBGridEh1->model();
        QVERIFY(grid);
        QCOMPARE(grid->columnCount(), 5);
        QCOMPARE(grid->headerData(2, Qt::Horizontal).toString(), QStringLiteral("TMI"));
        QCOMPARE(grid->rowCount(), 1);
        QCOMPARE(grid->index(0, 0).data().toString(), QStringLiteral("03.12.2001"));
        QVERIFY(!f->Button6->isEnabled());
        QCOMPARE(f->lblTotalIn->text(), QStringLiteral("Всего входящих:"));
        QCOMPARE(f->lblTotalOut->text(), QStringLiteral("Всего исходящих:"));
        QVERIFY(f->DBChart1->panelText(0).isEmpty());
        QVERIFY(f->DBChart1->panelText(1).isEmpty());
        QCOMPARE(f->DBChart1->bottomAxisTitle(), QStringLiteral("Дни"));
        QVERIFY(m_errors.shown.isEmpty());
        QCOMPARE(f->frameGeometry().width(), 820);
    }

    // A writer that is still running keeps its rows in its -wal and leaves the file itself
    // as it was: the report after it counts them all the same.
    void runningWriterIsCounted()
    {
        // The fixture as a WAL database whose writer has closed: every row in the file.
        m_form.reset();
        m_dmc.reset();
        dropDefaultConnection();
        m_fx->exec(QStringLiteral("PRAGMA journal_mode = WAL"));
        QSqlDatabase::database(QStringLiteral("fixture-writer"), false).close();
        const QString file = m_fx->path();
        QVERIFY(!QFileInfo::exists(file + QStringLiteral("-wal")));
        openWindow();
        TForm1 *f = m_form.get();
        QTest::mouseClick(f->Button2, Qt::LeftButton);
        QCOMPARE(f->DBGridEh1->model()->rowCount(), 0); // no call on 20.12.2026 yet

        const QString writerName = QStringLiteral("running-writer");
        {
            QSqlDatabase w = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), writerName);
            w.setDatabaseName(file);
            QVERIFY(w.open());
            FixtureDb::insertCall(w, QStringLiteral("2026-12-20 09:00:00"), 600, 0, 1, 10, 100, 5551234,
                                  QStringLiteral("123"));
        }
        QVERIFY(QFileInfo::exists(file + QStringLiteral("-wal")));
        QTest::mouseClick(f->Button2, Qt::LeftButton);
        QSqlDatabase::database(writerName, false).close();
        QSqlDatabase::removeDatabase(writerName);
        QVERIFY2(m_errors.shown.isEmpty(), qPrintable(m_errors.shown.join(QLatin1Char('\n'))));
        QCOMPARE(f->DBGridEh1->model()->rowCount(), 1);
        QCOMPARE(f->lblTotalIn->text(), QStringLiteral("Всего входящих: 0:10:0"));
    }

    void fileReplacedOrDeletedUnderTheWindow_data()
    {
        QTest::addColumn<bool>("wal");
        QTest::newRow("rollback journal") << false; // opened read-only through SQLite's locks
        QTest::newRow("WAL, no -wal") << true;      // opened as it stands
    }

    // Between two reports another file is renamed over the database's name, then the name
    // is deleted: SQLite would go on reading the file it opened. Each report reads the file
    // the name ends at, and says when that is another one.
    void fileReplacedOrDeletedUnderTheWindow()
    {
        QFETCH(bool, wal);
        m_form.reset();
        m_dmc.reset();
        dropDefaultConnection();
        m_fx->addCall(QStringLiteral("2026-12-20 09:00:00"), 600, 0);
        if (wal)
            m_fx->exec(QStringLiteral("PRAGMA journal_mode = WAL"));
        QSqlDatabase::database(QStringLiteral("fixture-writer"), false).close();
        const QString file = m_fx->path();
        // The replacement: a copy with a call in another hour of the day (the day is today,
        // its report ends at the clock's 10:15:30).
        const QString replacement = QFileInfo(file).absolutePath() + QStringLiteral("/new.db");
        QVERIFY(QFile::copy(file, replacement));
        {
            QSqlDatabase w = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("replacement"));
            w.setDatabaseName(replacement);
            QVERIFY(w.open());
            FixtureDb::insertCall(w, QStringLiteral("2026-12-20 08:00:00"), 0, 300, 1, 10, 100, 5551234,
                                  QStringLiteral("123"));
            w.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("replacement"));
        QVERIFY(!QFileInfo::exists(replacement + QStringLiteral("-wal")));

        openWindow();
        TForm1 *f = m_form.get();
        const QString notice = QStringLiteral("Файл базы заменён, открыт заново.");
        QTest::mouseClick(f->Button2, Qt::LeftButton);
        QVERIFY2(m_errors.shown.isEmpty(), qPrintable(m_errors.shown.join(QLatin1Char('\n'))));
        QCOMPARE(f->DBGridEh1->model()->rowCount(), 1);
        QCOMPARE(f->DBChart1->panelText(1), QStringLiteral("Всего отобрано записей: 1"));
        QCOMPARE(f->DBChart1->panelText(0), QString());

#ifdef Q_OS_WIN
        if (!::MoveFileExW(QDir::toNativeSeparators(replacement).toStdWString().c_str(),
                           QDir::toNativeSeparators(file).toStdWString().c_str(), MOVEFILE_REPLACE_EXISTING)) {
            const DWORD e = ::GetLastError();
            // SQLite holds its file open without FILE_SHARE_DELETE: Windows replaces it under
            // no one.
            if (e == ERROR_ACCESS_DENIED || e == ERROR_SHARING_VIOLATION)
                QSKIP("Windows replaces no database file that the window holds open");
            QFAIL(qPrintable(QStringLiteral("MoveFileExW: error %1").arg(e)));
        }
#else
        QCOMPARE(::rename(QFile::encodeName(replacement).constData(), QFile::encodeName(file).constData()), 0);
#endif
        QTest::mouseClick(f->Button2, Qt::LeftButton);
        QVERIFY2(m_errors.shown.isEmpty(), qPrintable(m_errors.shown.join(QLatin1Char('\n'))));
        QCOMPARE(f->DBGridEh1->model()->rowCount(), 2);
        QCOMPARE(f->DBChart1->panelText(1), QStringLiteral("Всего отобрано записей: 2"));
        QCOMPARE(f->DBChart1->panelText(0), notice);
        // The whole notice fits its 200-pixel panel: the operator reads it, not its start.
        for (const QLabel *panel : f->DBChart1->statusBar()->findChildren<QLabel *>()) {
            if (panel->text() == notice)
                QVERIFY2(panel->fontMetrics().horizontalAdvance(notice) <= panel->contentsRect().width(),
                         qPrintable(QStringLiteral("%1 px in %2").arg(panel->fontMetrics().horizontalAdvance(notice))
                                        .arg(panel->contentsRect().width())));
        }
        QCOMPARE(f->lblTotalOut->text(), QStringLiteral("Всего исходящих: 0:5:0"));
        // Said once: the next report reads the same file.
        QTest::mouseClick(f->Button2, Qt::LeftButton);
        QVERIFY2(m_errors.shown.isEmpty(), qPrintable(m_errors.shown.join(QLatin1Char('\n'))));
        QCOMPARE(f->DBChart1->panelText(1), QStringLiteral("Всего отобрано записей: 2"));
        QCOMPARE(f->DBChart1->panelText(0), QString());

        QVERIFY(QFile::remove(file));
        QTest::mouseClick(f->Button2, Qt::LeftButton);
        QCOMPARE(m_errors.shown, QStringList{QStringLiteral("Файл базы данных не найден: %1").arg(file)});
        QCOMPARE(f->DBGridEh1->model()->rowCount(), 0);
    }

    void withoutHolding1TheCompanyIsEmpty()
    {
        start(false);
        QVERIFY(m_form->ID_Comp->currentText().isEmpty());
        QVERIFY(m_errors.shown.isEmpty());
        QTest::mouseClick(m_form->Button2, Qt::LeftButton);
        QCOMPARE(m_errors.shown, QStringList{QStringLiteral("Не выбрана компания. Выберите компанию из списка.")});
    }

    // Without holding 1 "Сформировать" runs no report of nobody's calls: the message sends the
    // operator to the company box, where a company picked from the list then runs.
    void withoutHolding1TheOperatorPicksACompany()
    {
        start(false);
        TForm1 *f = m_form.get();
        const QString memoBefore = f->Memo->toPlainText();
        QTest::mouseClick(f->Button2, Qt::LeftButton);
        QCOMPARE(m_errors.shown, QStringList{QStringLiteral("Не выбрана компания. Выберите компанию из списка.")});
        QCOMPARE(f->Memo->toPlainText(), memoBefore);
        QVERIFY(!f->Button6->isEnabled());
        QVERIFY(QTest::qWaitFor([&] { return controlOf(QApplication::focusWidget()) == f->ID_Comp; }, 2000));

        m_errors.shown.clear();
        QAbstractItemView *list = openList(f->ID_Comp);
        QVERIFY(list);
        QVERIFY(clickItem(f->ID_Comp, list, QStringLiteral("АО Телеком")));
        QCOMPARE(reportAndBound(QStringLiteral("company")), QVariant(qlonglong(2)));
        QVERIFY2(m_errors.shown.isEmpty(), qPrintable(m_errors.shown.join(QLatin1Char('\n'))));
        QVERIFY(f->Button6->isEnabled());
    }

    void controlsAtTheirPlaces_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("place");
        QTest::addColumn<QString>("text");
        QTest::newRow("DateEditAt") << "DateEditAt" << QRect(94, 24, 86, 21) << QString();
        QTest::newRow("DateEditTo") << "DateEditTo" << QRect(206, 24, 89, 21) << QString();
        QTest::newRow("EndDay") << "EndDay" << QRect(42, 45, 75, 17) << "Конец дня";
        QTest::newRow("cbTr_Num") << "cbTr_Num" << QRect(104, 64, 97, 21) << QString();
        QTest::newRow("cbRt_Num") << "cbRt_Num" << QRect(104, 86, 97, 21) << QString();
        QTest::newRow("cbNumber") << "cbNumber" << QRect(104, 108, 97, 21) << QString();
        QTest::newRow("cbNumberTo") << "cbNumberTo" << QRect(104, 132, 97, 22) << QString();
        QTest::newRow("ToCall") << "ToCall" << QRect(19, 152, 97, 17) << "По звонкам";
        QTest::newRow("TypeRep") << "TypeRep" << QRect(207, 55, 90, 50) << "Тип отчета";
        QTest::newRow("Button2") << "Button2" << QRect(208, 108, 89, 25) << "Сформировать";
        QTest::newRow("Button6") << "Button6" << QRect(208, 132, 89, 25) << "Печать";
        QTest::newRow("GroupBox1") << "GroupBox1" << QRect(304, 16, 121, 145) << "Исключить дни недели";
        QTest::newRow("Monday") << "Monday" << QRect(5, 13, 97, 17) << "Понедельник";
        QTest::newRow("Sunday") << "Sunday" << QRect(5, 119, 97, 17) << "Воскресенье";
        QTest::newRow("ID_Comp") << "ID_Comp" << QRect(248, 168, 177, 21) << QString();
        QTest::newRow("DBGridEh1") << "DBGridEh1" << QRect(431, 14, 370, 144) << QString();
        QTest::newRow("Label1") << "Label1" << QRect(25, 27, -1, -1) << "За период с";
        QTest::newRow("Label4") << "Label4" << QRect(6, 113, -1, -1) << "Номер звонящего";
        QTest::newRow("lblTotalIn") << "lblTotalIn" << QRect(435, 162, -1, -1) << "Всего входящих:";
        QTest::newRow("lblTotalOut") << "lblTotalOut" << QRect(626, 163, -1, -1) << "Всего исходящих:";
    }

    void controlsAtTheirPlaces()
    {
        QFETCH(QString, name);
        QFETCH(QRect, place);
        QFETCH(QString, text);
        auto *w = m_form->findChild<QWidget *>(name);
        QVERIFY2(w, qPrintable(name));
        QCOMPARE(w->pos(), place.topLeft());
        if (place.width() > 0)
            QCOMPARE(w->size(), place.size());
        if (!text.isEmpty()) {
            QString shown;
            if (auto *b = qobject_cast<QAbstractButton *>(w))
                shown = b->text();
            else if (auto *g = qobject_cast<QGroupBox *>(w))
                shown = g->title();
            else if (auto *l = qobject_cast<QLabel *>(w))
                shown = l->text();
            QCOMPARE(shown, text);
        }
    }

    void endOfDayRule_data()
    {
        QTest::addColumn<QString>("last");
        QTest::addColumn<bool>("checked");
        QTest::newRow("before today") << "19.12.2026" << true;
        QTest::newRow("today") << "20.12.2026" << false;
        QTest::newRow("after today") << "21.12.2026" << false;
        QTest::newRow("erased") << QString() << true;
        QTest::newRow("invalid") << "31.02.2026" << true;
        QTest::newRow("partial") << "2" << true;
    }

    void endOfDayRule()
    {
        QFETCH(QString, last);
        QFETCH(bool, checked);
        TForm1 *f = m_form.get();
        // The rule overrides what the operator had set.
        f->DateEditTo->setText(QStringLiteral("01.01.2000"));
        f->DateEditTo->setText(QStringLiteral("25.12.2026"));
        f->EndDay->setChecked(true);
        f->DateEditTo->setText(last);
        QCOMPARE(f->EndDay->isChecked(), checked);
        QCOMPARE(f->EndDay->isEnabled(), !checked);
        // Changing the first date leaves it alone.
        f->DateEditAt->setText(QStringLiteral("01.12.2026"));
        QCOMPARE(f->EndDay->isChecked(), checked);
    }

    void dayCountFollowsDatesAndBoxes()
    {
        TForm1 *f = m_form.get();
        f->DateEditAt->setText(QStringLiteral("14.12.2026")); // a Monday
        f->DateEditTo->setText(QStringLiteral("20.12.2026"));
        f->Saturday->click();
        f->Sunday->click();
        QCOMPARE(f->DayCount, QStringLiteral("5"));
        QCOMPARE(f->lblInfoDays->text(), QStringLiteral("Среднее за 5 дн. Кроме  Сб. Вс."));
        f->DateEditTo->setText(QString()); // day 0: a negative span
        QVERIFY(f->DayCount.startsWith(QLatin1Char('-')));
    }

    void reportKindRule()
    {
        TForm1 *f = m_form.get();
        f->Button2Click();
        QVERIFY(f->Button6->isEnabled());
        const QString axis = f->DBChart1->bottomAxisTitle();
        f->TypeRepItem1->click();
        QVERIFY(!f->lblInfoDays->isVisible());
        QVERIFY(!f->Button6->isEnabled());
        QCOMPARE(f->DBChart1->bottomAxisTitle(), axis); // only "Сформировать" switches the chart
        f->Button2Click();
        QVERIFY(f->Button6->isEnabled());
        f->TypeRepItem0->click();
        QVERIFY(f->lblInfoDays->isVisible());
        QVERIFY(!f->Button6->isEnabled());
    }

    // "Печать" opens the preview of the report kind's document, portrait or landscape,
    // and leaves the grid on the last row.
    void printOpensThePreview_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QPageLayout::Orientation>("orientation");
        QTest::newRow("Суточные") << 0 << QPageLayout::Portrait;
        QTest::newRow("По дням") << 1 << QPageLayout::Landscape;
    }

    void printOpensThePreview()
    {
        QFETCH(int, kind);
        QFETCH(QPageLayout::Orientation, orientation);
        TForm1 *f = m_form.get();
        f->DateEditAt->setText(QStringLiteral("14.12.2026"));
        f->DateEditTo->setText(QStringLiteral("17.12.2026"));
        f->setTypeRepIndex(kind);
        f->Button2Click();
        QVERIFY(f->Button6->isEnabled());
        m_dmc->OCIQuery2->setCurrentRow(0);
        int previews = 0;
        QPageLayout::Orientation seen = QPageLayout::Portrait;
        QTimer closer;
        connect(&closer, &QTimer::timeout, this, [&] {
            if (auto *d = qobject_cast<ReportPreviewDialog *>(QApplication::activeModalWidget())) {
                ++previews;
                seen = d->previewWidget()->orientation();
                d->reject();
            }
        });
        closer.start(20);
        f->Button6Click();
        closer.stop();
        QCOMPARE(previews, 1);
        QCOMPARE(seen, orientation);
        QCOMPARE(m_dmc->OCIQuery2->currentRow(), m_dmc->OCIQuery2->rowCount() - 1);
        QCOMPARE(f->DBGridEh1->currentIndex().row(), m_dmc->OCIQuery2->rowCount() - 1);
        QVERIFY(m_errors.shown.isEmpty());
    }

    // A report that fails, by the operator's input or by the database, leaves no figures and
    // nothing to print, and the status bar says so; an input error is told as one.
    void failedAndEmptyReports()
    {
        TForm1 *f = m_form.get();
        f->DateEditAt->setText(QStringLiteral("14.12.2026"));
        f->DateEditTo->setText(QStringLiteral("16.12.2026"));
        f->Button2Click();
        QCOMPARE(f->DBChart1->panelText(1), QStringLiteral("Всего отобрано записей: 3"));
        QCOMPARE(f->lblTotalIn->text(), QStringLiteral("Всего входящих: 0:3:39")); // (3,33 + 0,33) min a day
        QVERIFY(f->Button6->isEnabled());

        // Not a number, and a number too long for any: input errors, naming the box.
        const QList<QPair<QLineEdit *, QString>> typed = {
            {f->cbTr_Num->lineEdit(), QStringLiteral("12a")},
            {f->cbNumber, QStringLiteral("12345678901234567890123456")}};
        for (const auto &[box, text] : typed) {
            m_errors.shown.clear();
            m_errors.kinds.clear();
            box->clear();
            QTest::keyClicks(box, text);
            QTest::mouseClick(f->Button2, Qt::LeftButton);
            QCOMPARE(m_errors.kinds, QStringList{QStringLiteral("input")});
            QVERIFY(m_errors.shown.first().contains(text));
            QCOMPARE(f->DBGridEh1->model()->rowCount(), 0);
            QCOMPARE(f->DBChart1->panelText(0), QStringLiteral("Отчёт не сформирован."));
            QCOMPARE(f->DBChart1->panelText(1), QString());
            QCOMPARE(f->lblTotalIn->text(), QStringLiteral("Всего входящих:"));
            QCOMPARE(f->lblTotalOut->text(), QStringLiteral("Всего исходящих:"));
            QVERIFY(!f->Button6->isEnabled());
            box->clear();
        }
        QVERIFY2(m_errors.shown.first().contains(QStringLiteral("Номер звонящего"))
                     && m_errors.shown.first().contains(QStringLiteral("слишком длинное")),
                 qPrintable(m_errors.shown.first()));
        f->cbTr_Num->setEditText(QStringLiteral("12a"));
        m_errors.shown.clear();
        f->Button2Click();
        QVERIFY2(m_errors.shown.first().contains(QStringLiteral("По транку")), qPrintable(m_errors.shown.first()));
        QVERIFY(f->Memo->toPlainText().startsWith(QLatin1String("SELECT HON+1 HON")));
        QVERIFY(!f->Memo->toPlainText().contains(QLatin1String("12a")));
        QCOMPARE(f->DBChart1->bottomAxisTitle(), QStringLiteral("Часы"));

        // The database refuses the statement: the same state, told as the database's error.
        f->cbTr_Num->setEditText(QString());
        f->Button2Click();
        QVERIFY(f->Button6->isEnabled());
        m_fx->exec(QStringLiteral("DROP TABLE v_days"));
        f->setTypeRepIndex(1);
        m_errors.shown.clear();
        m_errors.kinds.clear();
        f->Button2Click();
        QCOMPARE(m_errors.kinds, QStringList{QStringLiteral("db")});
        QVERIFY2(m_errors.shown.first().contains(QLatin1String("v_days")), qPrintable(m_errors.shown.first()));
        QCOMPARE(f->DBChart1->panelText(0), QStringLiteral("Отчёт не сформирован."));
        QCOMPARE(f->lblTotalIn->text(), QStringLiteral("Всего входящих:"));
        QVERIFY(!f->Button6->isEnabled());

        // The next report works; with no rows the totals show their captions alone.
        f->setTypeRepIndex(0);
        f->DateEditAt->setText(QStringLiteral("01.01.2026"));
        f->DateEditTo->setText(QStringLiteral("02.01.2026"));
        m_errors.shown.clear();
        f->Button2Click();
        QVERIFY(m_errors.shown.isEmpty());
        QCOMPARE(f->DBChart1->panelText(1), QStringLiteral("Всего отобрано записей: 0"));
        QCOMPARE(f->DBChart1->panelText(0), QString());
        QCOMPARE(f->lblTotalIn->text(), QStringLiteral("Всего входящих:"));
        QCOMPARE(f->lblTotalOut->text(), QStringLiteral("Всего исходящих:"));
        QVERIFY(f->Button6->isEnabled());
    }

    // While "Сформировать" runs, the window lives: it paints, its status bar says the report
    // runs, the other controls take input, and a second click starts no second report.
    void theWindowLivesWhileAReportRuns()
    {
        TForm1 *f = m_form.get();
        QVERIFY(QTest::qWaitForWindowExposed(f));
        typeInto(f->DateEditAt, QStringLiteral("14122026"));
        typeInto(f->DateEditTo, QStringLiteral("16122026"));
        m_fx->makeCallsSlow(3000000);
        struct PaintLog : QObject
        {
            int gridPaints = 0;
            bool eventFilter(QObject *, QEvent *e) override
            {
                if (e->type() == QEvent::Paint && DatabaseThread::isBusy())
                    ++gridPaints;
                return false;
            }
        } log;
        f->DBGridEh1->viewport()->installEventFilter(&log);
        struct During
        {
            bool busy = false;
            QString status;
            bool stopEnabled = false;
            int rows = -1;
        } during;
        int ticks = 0;
        QTimer probe;
        probe.setInterval(100);
        connect(&probe, &QTimer::timeout, this, [&] {
            if (!DatabaseThread::isBusy() || ++ticks != 2)
                return;
            during.busy = f->isBusy();
            during.status = f->DBChart1->panelText(0);
            during.stopEnabled = f->stopButton()->isEnabled();
            during.rows = f->DBGridEh1->model()->rowCount();
            f->DBGridEh1->viewport()->update();
            QTest::keyClicks(f->cbNumber, QStringLiteral("555"));
            QTest::mouseClick(f->Button2, Qt::LeftButton); // dropped: one report runs
        });
        probe.start();
        QTest::mouseClick(f->Button2, Qt::LeftButton);
        probe.stop();
        QVERIFY2(ticks >= 2, "the report ended before the window could be looked at");
        QVERIFY(during.busy);
        QVERIFY2(during.status.startsWith(QStringLiteral("Выполнение запроса...")), qPrintable(during.status));
        QVERIFY(during.stopEnabled);
        QCOMPARE(during.rows, 0); // none of the last report's rows while this one runs
        QTRY_VERIFY(log.gridPaints > 0);
        QCOMPARE(f->cbNumber->text(), QStringLiteral("555"));
        // The report of the choices as they were at the click, and no second one after it.
        QVERIFY(!f->isBusy());
        QVERIFY(!DatabaseThread::isBusy());
        QCOMPARE(f->DBGridEh1->model()->rowCount(), 3);
        QCOMPARE(f->DBChart1->panelText(1), QStringLiteral("Всего отобрано записей: 3"));
        QVERIFY(!f->stopButton()->isEnabled());
        QVERIFY(f->Button6->isEnabled());
        QVERIFY(m_errors.shown.isEmpty());
    }

    // Maximised, the window gives its room to the grid and the chart; the controls keep their
    // places, and back at the designed size all is as designed.
    void theWindowGrowsWithTheScreen()
    {
        TForm1 *f = m_form.get();
        QVERIFY(QTest::qWaitForWindowExposed(f));
        const QRect grid = f->DBGridEh1->geometry();
        const int chartHeight = f->DBChart1->height();
        const QPoint button = f->Button2->mapTo(f->FomatTime, QPoint(0, 0));
        const QPoint totals = f->lblTotalIn->pos();
        QCOMPARE(grid, QRect(431, 14, 370, 144));
        f->resize(1600, 1000);
        QTRY_VERIFY(f->FomatTime->width() > 1500);
        const int extraHeight = 1000 - f->minimumSizeHint().height();
        QVERIFY2(f->DBChart1->height() > chartHeight + 100, qPrintable(QString::number(f->DBChart1->height())));
        QVERIFY2(f->DBGridEh1->height() > grid.height() + 100, qPrintable(QString::number(f->DBGridEh1->height())));
        QVERIFY(extraHeight > 0);
        QCOMPARE(f->DBGridEh1->x(), 431);
        QVERIFY(f->DBGridEh1->geometry().right() > 1500);
        QCOMPARE(f->Button2->mapTo(f->FomatTime, QPoint(0, 0)), button);
        QCOMPARE(f->lblTotalIn->x(), totals.x());
        QCOMPARE(f->lblTotalIn->y(), f->DBGridEh1->geometry().bottom() + 5);
        QVERIFY(f->DBGridEh1->geometry().bottom() < f->FomatTime->height());
        f->resize(820 - (f->frameGeometry().width() - f->width()), 520);
        QTRY_COMPARE(f->DBGridEh1->geometry(), grid);
        QCOMPARE(f->DBChart1->height(), chartHeight);
        QCOMPARE(f->lblTotalIn->pos(), totals);
    }

    // A report that runs can be stopped: by Esc, by the stop button, by the time limit, by
    // closing the window. It ends at once and leaves no figures behind; the next report runs.
    void stoppingAReport_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Esc") << "esc";
        QTest::newRow("stop button") << "button";
        QTest::newRow("time limit") << "limit";
        QTest::newRow("closing the window") << "close";
    }

    void stoppingAReport()
    {
        QFETCH(QString, how);
        TForm1 *f = m_form.get();
        QVERIFY(QTest::qWaitForWindowExposed(f));
        typeInto(f->DateEditAt, QStringLiteral("14122026"));
        typeInto(f->DateEditTo, QStringLiteral("16122026"));
        QTest::mouseClick(f->Button2, Qt::LeftButton);
        QCOMPARE(f->DBGridEh1->model()->rowCount(), 3);
        QVERIFY(f->Button6->isEnabled());
        m_fx->makeCallsSlow(2000000000); // minutes, unless stopped
        if (how == QLatin1String("limit"))
            DatabaseThread::setTimeLimit(1);
        QTimer::singleShot(400, f, [&] {
            QVERIFY(DatabaseThread::isBusy());
            if (how == QLatin1String("esc"))
                QTest::keyClick(f, Qt::Key_Escape);
            else if (how == QLatin1String("button"))
                QTest::mouseClick(f->stopButton(), Qt::LeftButton);
            else if (how == QLatin1String("close"))
                f->close();
        });
        QElapsedTimer took;
        took.start();
        QTest::mouseClick(f->Button2, Qt::LeftButton);
        DatabaseThread::setTimeLimit(0);
        // Only a hang fails here: stopped, the report ends well within this.
        QVERIFY2(took.elapsed() < 20000, qPrintable(QString::number(took.elapsed())));
        QVERIFY(!DatabaseThread::isBusy());
        QCOMPARE(f->DBGridEh1->model()->rowCount(), 0);
        QCOMPARE(f->lblTotalIn->text(), QStringLiteral("Всего входящих:"));
        QCOMPARE(f->lblTotalOut->text(), QStringLiteral("Всего исходящих:"));
        QCOMPARE(f->DBChart1->panelText(0), QStringLiteral("Отчёт остановлен."));
        QCOMPARE(f->DBChart1->panelText(1), QString());
        QVERIFY(!f->Button6->isEnabled());
        QVERIFY(!f->stopButton()->isEnabled());
        if (how == QLatin1String("limit")) {
            QCOMPARE(m_errors.shown.size(), 1);
            QVERIFY2(m_errors.shown.first().contains(QStringLiteral("слишком долго"))
                         && m_errors.shown.first().contains(QStringLiteral("1 с")),
                     qPrintable(m_errors.shown.first()));
        } else {
            QVERIFY2(m_errors.shown.isEmpty(), qPrintable(m_errors.shown.join('|')));
        }
        if (how == QLatin1String("close"))
            return;
        // The connection serves the next report.
        m_fx->makeCallsFast();
        QTest::mouseClick(f->Button2, Qt::LeftButton);
        QCOMPARE(f->DBGridEh1->model()->rowCount(), 3);
        QCOMPARE(f->DBChart1->panelText(1), QStringLiteral("Всего отобрано записей: 3"));
        QVERIFY(f->Button6->isEnabled());
    }

    // The window shows itself before its start-up statements, and they can be stopped too:
    // the lists still come, the company is there, a report can be made.
    void theStartUpStatementDoesNotHoldTheWindow()
    {
        m_form.reset();
        m_dmc.reset();
        dropDefaultConnection();
        m_fx->makeCallsSlow(2000000000);
        TDMC dmc;
        ConnectionSettings s;
        s.database = m_fx->path();
        SqlConnector connector;
        QString fatal;
        QVERIFY2(dmc.logIn(s, &connector, nullptr, &m_errors, &fatal), qPrintable(fatal));
        TForm1 form(&dmc, &m_errors);
        form.FormCreate();
        form.show();
        bool shownWhileLoading = false;
        QString status;
        QTimer::singleShot(400, &form, [&] {
            shownWhileLoading = form.isVisible() && QTest::qWaitForWindowExposed(&form, 1000) && form.isBusy();
            status = form.DBChart1->panelText(0);
            QTest::keyClick(&form, Qt::Key_Escape);
        });
        QVERIFY2(form.loadData(&fatal), qPrintable(fatal));
        QVERIFY(shownWhileLoading);
        QVERIFY2(status.startsWith(QStringLiteral("Загрузка данных...")), qPrintable(status));
        QCOMPARE(form.DBChart1->panelText(0), QStringLiteral("Загрузка остановлена."));
        QVERIFY(m_errors.shown.isEmpty());
        QVERIFY(!dmc.OCIQuery2->isOpen());
        QCOMPARE(form.ID_Comp->currentText(), QStringLiteral("ООО «Связь»"));
        QVERIFY(form.cbTr_Num->count() > 0);
        m_fx->makeCallsFast();
        typeInto(form.DateEditAt, QStringLiteral("14122026"));
        typeInto(form.DateEditTo, QStringLiteral("16122026"));
        QTest::mouseClick(form.Button2, Qt::LeftButton);
        QCOMPARE(dmc.OCIQuery2->rowCount(), 3);
        form.close();
    }

    // The keyboard makes a report without the mouse: Enter in any filter or date box, the
    // Alt keys of the buttons and kinds in either keyboard layout; a screen reader hears each
    // box by its label; call counts are called totals.
    void keysNamesAndCaptions()
    {
        TForm1 *f = m_form.get();
        QVERIFY(QTest::qWaitForWindowExposed(f));
        typeInto(f->DateEditAt, QStringLiteral("14122026"));
        typeInto(f->DateEditTo, QStringLiteral("16122026"));
        QWidget *const boxes[] = {f->cbNumber, f->cbNumberTo, f->cbTr_Num->lineEdit(), f->cbRt_Num->lineEdit(),
                                  f->ID_Comp->lineEdit(), f->DateEditAt->findChild<QLineEdit *>(),
                                  f->DateEditTo->findChild<QLineEdit *>()};
        for (QWidget *box : boxes) {
            QVERIFY(box);
            m_dmc->OCIQuery2->close();
            box->setFocus();
            QTest::keyClick(box, Qt::Key_Return);
            QCOMPARE(f->DBGridEh1->model()->rowCount(), 3);
        }
        QVERIFY(m_errors.shown.isEmpty());

        // Alt+Д (Alt+L on a Latin layout) picks "По дням", Alt+С (Alt+C) makes the report.
        QTest::sendKeyEvent(QTest::Click, f, Qt::Key(0x0414), QStringLiteral("Д"), Qt::AltModifier);
        QTRY_VERIFY(f->TypeRepItem1->isChecked());
        m_dmc->OCIQuery2->close();
        QTest::keyClick(f, Qt::Key_C, Qt::AltModifier);
        QTRY_COMPARE(f->DBGridEh1->model()->rowCount(), 3); // three days
        QVERIFY(f->Button6->isEnabled());
        QTest::keyClick(f, Qt::Key_E, Qt::AltModifier);
        QTRY_VERIFY(f->TypeRepItem0->isChecked());
        QVERIFY(f->Button2->toolTip().contains(QStringLiteral("Alt+С")));

        const QList<QPair<QWidget *, QString>> names = {
            {f->DateEditAt, QStringLiteral("За период с")}, {f->DateEditTo, QStringLiteral("За период по")},
            {f->cbTr_Num, QStringLiteral("По транку")},     {f->cbRt_Num, QStringLiteral("По роутингу")},
            {f->cbNumber, QStringLiteral("Номер звонящего")}, {f->cbNumberTo, QStringLiteral("Номер телефона")},
            {f->ID_Comp, QStringLiteral("Компания")}};
        // What takes the keys is named: a combo box's or a date box's line, or the box itself.
        for (const auto &[box, name] : names) {
            QWidget *typed = box;
            if (auto *combo = qobject_cast<QComboBox *>(box))
                typed = combo->lineEdit();
            else if (auto *date = qobject_cast<DateEdit *>(box))
                typed = date->findChild<QLineEdit *>();
            QAccessibleInterface *a = QAccessible::queryAccessibleInterface(typed);
            QVERIFY(a);
            QCOMPARE(a->text(QAccessible::Name), name);
        }
        // The labels are the boxes' buddies: Linux screen readers take a combo box's label so.
        QCOMPARE(f->Label3->buddy(), f->cbTr_Num);
        QCOMPARE(f->Label4->buddy(), f->cbNumber);

        QVERIFY(f->lblInfoDays->text().startsWith(QStringLiteral("Среднее за 3 дн.")));
        QTest::mouseClick(f->ToCall, Qt::LeftButton, Qt::NoModifier, QPoint(f->ToCall->width() - 6, f->ToCall->height() / 2));
        QVERIFY(f->ToCall->isChecked());
        QVERIFY2(f->lblInfoDays->text().startsWith(QStringLiteral("Всего за 3 дн.")), qPrintable(f->lblInfoDays->text()));
    }

    // "Печать" after the boxes changed prints the last report made, and the status bar says so.
    void printingAfterTheChoicesChanged()
    {
        TForm1 *f = m_form.get();
        typeInto(f->DateEditAt, QStringLiteral("14122026"));
        typeInto(f->DateEditTo, QStringLiteral("16122026"));
        QTest::mouseClick(f->Button2, Qt::LeftButton);
        QVERIFY(f->Button6->isEnabled());
        f->ID_Comp->setCurrentIndex(m_dmc->holdingRow(2));
        QTimer closer;
        int previews = 0;
        connect(&closer, &QTimer::timeout, this, [&] {
            if (auto *d = qobject_cast<ReportPreviewDialog *>(QApplication::activeModalWidget())) {
                ++previews;
                d->reject();
            }
        });
        closer.start(20);
        QTest::mouseClick(f->Button6, Qt::LeftButton);
        closer.stop();
        QCOMPARE(previews, 1);
        QCOMPARE(f->DBChart1->panelText(0), QStringLiteral("Печать последнего отчёта"));
    }

    void hints()
    {
        TForm1 *f = m_form.get();
        auto move = [](QWidget *w, QPoint p) {
            QMouseEvent e(QEvent::MouseMove, p, w->mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(w, &e);
        };
        move(f->Button2, QPoint(5, 5));
        QCOMPARE(f->DBChart1->panelText(0), QStringLiteral("Выполнить запрос..."));
        move(f->DBGridEh1->viewport(), QPoint(5, 5)); // another control: the hint stays
        QCOMPARE(f->DBChart1->panelText(0), QStringLiteral("Выполнить запрос..."));
        move(f->Label1, QPoint(2, 2)); // a label is not the free area either
        QCOMPARE(f->DBChart1->panelText(0), QStringLiteral("Выполнить запрос..."));
        move(f->Button6, QPoint(5, 5));
        QCOMPARE(f->DBChart1->panelText(0), QStringLiteral("Печать..."));
        move(f->FomatTime, QPoint(400, 5)); // the free area between the controls
        QCOMPARE(f->DBChart1->panelText(0), QString());
    }


    // The company box as an operator uses it, and the key the report binds.
    void companyBox_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QVariant>("key");
        QTest::newRow("pick with the mouse") << "mouse" << "АО Телеком" << QVariant(2LL);
        QTest::newRow("Down arrow") << "down" << "АО Телеком" << QVariant(2LL);
        QTest::newRow("full name typed, box left") << "type:АО Телеком" << "АО Телеком" << QVariant(2LL);
        // Typing completes to the holding's name as the list spells it.
        QTest::newRow("other letter case") << "type:ао телеком" << "АО Телеком" << QVariant(2LL);
        QTest::newRow("Esc in the open list") << "esc" << "ООО «Связь»" << QVariant(1LL);
        QTest::newRow("picked back after another") << "mouse-back" << "ООО «Связь»" << QVariant(1LL);
        QTest::newRow("a name that is no holding") << "type:Нет такой" << "Нет такой" << QVariant();
    }

    void companyBox()
    {
        QFETCH(QString, how);
        QFETCH(QString, shown);
        QFETCH(QVariant, key);
        TForm1 *f = m_form.get();
        QVERIFY(QTest::qWaitForWindowActive(f));
        QComboBox *box = f->ID_Comp;
        if (how == QLatin1String("mouse") || how == QLatin1String("mouse-back")) {
            QAbstractItemView *view = openList(box);
            QVERIFY(view);
            QVERIFY(clickItem(box, view, QStringLiteral("АО Телеком")));
            if (how == QLatin1String("mouse-back")) {
                QCOMPARE(box->currentText(), QStringLiteral("АО Телеком"));
                view = openList(box);
                QVERIFY(view);
                QVERIFY(clickItem(box, view, QStringLiteral("ООО «Связь»")));
            }
        } else if (how == QLatin1String("down")) {
            QTest::mouseClick(box->lineEdit(), Qt::LeftButton);
            QTest::keyClick(box->lineEdit(), Qt::Key_Down);
        } else if (how == QLatin1String("esc")) {
            QAbstractItemView *view = openList(box);
            QVERIFY(view);
            QTest::keyClick(view, Qt::Key_Down);
            QTest::keyClick(view, Qt::Key_Escape);
            QTRY_VERIFY(!view->isVisible());
        } else {
            typeInto(box, how.mid(5));
            QTest::keyClick(box->lineEdit(), Qt::Key_Tab);
            QVERIFY(!box->hasFocus());
        }
        QCOMPARE(box->currentText(), shown);
        if (key.isNull()) {
            // No such holding: a message, and no report runs.
            const QString statement = f->Memo->toPlainText();
            QTest::mouseClick(f->Button2, Qt::LeftButton);
            QCOMPARE(m_errors.shown,
                     QStringList{QStringLiteral("Компания «%1» не найдена. Выберите компанию из списка.").arg(shown)});
            QCOMPARE(f->Memo->toPlainText(), statement);
            QVERIFY(!f->Button6->isEnabled());
            return;
        }
        QCOMPARE(reportAndBound(QStringLiteral("company")).toLongLong(), key.toLongLong());
        QVERIFY(m_errors.shown.isEmpty());
    }

    // What is typed into a number filter is what the report filters on.
    void typedFiltersStayAsTyped_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("picked");
        QTest::addColumn<QString>("bind");
        QTest::addColumn<qlonglong>("value");
        QTest::newRow("trunk 10 beside 101") << "cbTr_Num" << "10" << QString() << "trunk" << 10LL;
        QTest::newRow("trunk 1") << "cbTr_Num" << "1" << QString() << "trunk" << 1LL;
        QTest::newRow("route 10 beside 100") << "cbRt_Num" << "10" << QString() << "route" << 10LL;
        QTest::newRow("trunk 101 from the list") << "cbTr_Num" << QString() << "101" << "trunk" << 101LL;
        QTest::newRow("route 200 from the list") << "cbRt_Num" << QString() << "200" << "route" << 200LL;
        QTest::newRow("trunk 100000, a float, from the list") << "cbTr_Num" << QString() << "100000" << "trunk"
                                                              << 100000LL;
    }

    void typedFiltersStayAsTyped()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, picked);
        QFETCH(QString, bind);
        QFETCH(qlonglong, value);
        TForm1 *f = m_form.get();
        QVERIFY(QTest::qWaitForWindowActive(f));
        auto *c = f->findChild<QComboBox *>(box);
        QVERIFY(c);
        if (!typed.isEmpty()) {
            typeInto(c, typed);
            QTest::keyClick(c->lineEdit(), Qt::Key_Tab);
        } else {
            QAbstractItemView *view = openList(c);
            QVERIFY(view);
            QVERIFY(clickItem(c, view, picked));
        }
        QCOMPARE(c->currentText(), typed.isEmpty() ? picked : typed);
        QCOMPARE(reportAndBound(bind).toLongLong(), value);
    }

    // Tab goes through every control in the window's order, out of the grid too, and
    // around again; Shift+Tab goes back.
    void tabGoesThroughEveryControl()
    {
        TForm1 *f = m_form.get();
        QVERIFY(QTest::qWaitForWindowActive(f));
        QCOMPARE(QApplication::focusWidget(), f->Button2);
        f->Button6->setEnabled(true);
        const QList<QWidget *> expected = {
            f->Button2, f->cbNumber, f->cbNumberTo, f->DateEditAt, f->DateEditTo, f->TypeRepItem0, f->cbRt_Num,
            f->Monday, f->Tuesday, f->Wednesday, f->Thursday, f->Friday, f->Saturday, f->Sunday, f->EndDay,
            f->DBGridEh1, f->ToCall, f->cbTr_Num, f->ID_Comp, f->Button6, f->Button2};
        QList<QWidget *> seen = {controlOf(QApplication::focusWidget())};
        for (int i = 1; i < expected.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            seen << controlOf(QApplication::focusWidget());
        }
        const auto names = [](const QList<QWidget *> &l) {
            QStringList n;
            for (QWidget *w : l)
                n << (w ? w->objectName() : QStringLiteral("-"));
            return n.join(QLatin1Char(' '));
        };
        QCOMPARE(names(seen), names(expected));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(controlOf(QApplication::focusWidget()), f->Button6);
    }

    // A whole report without the mouse: dates typed, the kind chosen with the arrows,
    // "Сформировать" with Enter, "Печать" with Space, the preview closed with Esc.
    void aReportFromTheKeyboard()
    {
        TForm1 *f = m_form.get();
        QVERIFY(QTest::qWaitForWindowActive(f));
        const auto key = [](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
            QTest::keyClick(QApplication::focusWidget(), k, m);
        };
        const auto tabTo = [&](QWidget *w) {
            for (int i = 0; i < 30 && controlOf(QApplication::focusWidget()) != w; ++i)
                key(Qt::Key_Tab);
            return controlOf(QApplication::focusWidget()) == w;
        };
        QVERIFY(tabTo(f->DateEditAt));
        key(Qt::Key_Home);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("14122026"));
        QVERIFY(tabTo(f->DateEditTo));
        key(Qt::Key_Home);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("16122026"));
        QCOMPARE(f->DateEditAt->text(), QStringLiteral("14.12.2026"));
        QCOMPARE(f->DateEditTo->text(), QStringLiteral("16.12.2026"));
        QVERIFY(tabTo(f->TypeRepItem0));
        key(Qt::Key_Down);
        QCOMPARE(f->typeRepIndex(), 1);
        QVERIFY(tabTo(f->Button2));
        key(Qt::Key_Return);
        QCOMPARE(m_dmc->OCIQuery2->rowCount(), 3);
        QCOMPARE(f->DBChart1->panelText(1), QStringLiteral("Всего отобрано записей: 3"));
        QVERIFY(m_errors.shown.isEmpty());
        QVERIFY(tabTo(f->Button6));
        // The preview is closed with Esc, once for each preview that opens.
        // A preview that Esc does not close is closed after two seconds, and the test fails.
        QList<QPointer<ReportPreviewDialog>> previews;
        int ticks = 0;
        bool closedByEsc = true;
        QTimer closer;
        QStringList otherDialogs;
        connect(&closer, &QTimer::timeout, this, [&] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                otherDialogs << box->text();
                box->reject();
                return;
            }
            auto *d = qobject_cast<ReportPreviewDialog *>(QApplication::activeModalWidget());
            if (!d)
                return;
            if (!previews.contains(d))
                previews << d;
            if (++ticks > 100) {
                closedByEsc = false;
                d->reject();
                return;
            }
            // The preview's focused control, or the preview itself before it has the focus.
            QWidget *focused = QApplication::focusWidget();
            QTest::keyClick(focused && d->isAncestorOf(focused) ? focused : d, Qt::Key_Escape);
        });
        closer.start(20);
        key(Qt::Key_Space);
        closer.stop();
        QVERIFY2(otherDialogs.isEmpty(), qPrintable(otherDialogs.join(QLatin1Char('\n'))));
        QCOMPARE(previews.size(), 1);
        QVERIFY(closedByEsc);
        QVERIFY(!QApplication::activeModalWidget());
        // The offscreen platform gives the activation back to no window; a window manager would.
        f->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f));
        // Enter on the focused "Сформировать" runs the report again.
        QVERIFY(tabTo(f->Button2));
        m_dmc->OCIQuery2->close();
        key(Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(m_dmc->OCIQuery2->rowCount(), 3);
    }

    // Clicks and keys that reach "Сформировать" while a report runs start no second report,
    // then or afterwards; the button works again once it has run.
    void inputDuringAReportIsDropped()
    {
        TForm1 *f = m_form.get();
        QVERIFY(QTest::qWaitForWindowExposed(f));
        auto *status = f->findChild<QStatusBar *>(QStringLiteral("Status"));
        QVERIFY(status);
        int reports = 0;
        connect(m_dmc->OCIQuery2, &ResultQuery::opened, this, [&] { ++reports; });
        struct Presses : QObject
        {
            QWidget *button = nullptr;
            bool pressed = false;
            bool eventFilter(QObject *o, QEvent *e) override
            {
                auto *l = qobject_cast<QLabel *>(o);
                if (e->type() == QEvent::Paint && l && l->text().startsWith(QStringLiteral("Выполнение запроса..."))
                    && !pressed && DatabaseThread::isBusy()) {
                    pressed = true;
                    // The operator presses the button again, by mouse and by key, while it runs.
                    const QPointF at(5, 5);
                    QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonPress, at, button->mapToGlobal(at),
                                                                        Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
                    QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonRelease, at,
                                                                        button->mapToGlobal(at), Qt::LeftButton,
                                                                        Qt::NoButton, Qt::NoModifier));
                    QCoreApplication::postEvent(button, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
                }
                return false;
            }
        } presses;
        presses.button = f->Button2;
        for (QLabel *l : status->findChildren<QLabel *>())
            l->installEventFilter(&presses);
        m_fx->makeCallsSlow(3000000); // a second or so: the window paints while it runs
        f->Button2->setFocus();
        QTest::mouseClick(f->Button2, Qt::LeftButton);
        QTest::qWait(100);
        QVERIFY(presses.pressed);
        QCOMPARE(reports, 1);
        // The button still works afterwards.
        m_fx->makeCallsFast();
        QTest::mouseClick(f->Button2, Qt::LeftButton);
        QTest::qWait(50);
        QCOMPARE(reports, 2);
    }

    // The printed title names the period, trunk and number of the report the figures
    // come from, not what the boxes were changed to since.
    void printedTitleFollowsTheLastReport()
    {
        TForm1 *f = m_form.get();
        QVERIFY(QTest::qWaitForWindowActive(f));
        typeInto(f->DateEditAt, QStringLiteral("14122026"));
        typeInto(f->DateEditTo, QStringLiteral("16122026"));
        typeInto(f->cbNumber, QStringLiteral("74951234567"));
        QTest::mouseClick(f->Button2, Qt::LeftButton);
        QVERIFY(f->Button6->isEnabled());
        typeInto(f->DateEditAt, QStringLiteral("01122026"));
        typeInto(f->cbNumber, QStringLiteral("5"));
        typeInto(f->cbTr_Num, QStringLiteral("20"));
        QTimer closer;
        connect(&closer, &QTimer::timeout, this, [&] {
            if (auto *d = qobject_cast<ReportPreviewDialog *>(QApplication::activeModalWidget()))
                d->reject();
        });
        closer.start(20);
        QTest::mouseClick(f->Button6, Qt::LeftButton);
        closer.stop();
        const VariableDictionary &v = f->reports()->choose(ReportChoices::HourOfDay).variables();
        QCOMPARE(v.value(QStringLiteral("atDateAt")).toDate(), QDate(2026, 12, 14));
        QCOMPARE(v.value(QStringLiteral("atDateTo")).toDate(), QDate(2026, 12, 16));
        QCOMPARE(v.value(QStringLiteral("atNUMBER")).toString(), QStringLiteral("74951234567"));
        QCOMPARE(v.value(QStringLiteral("atTRUNK")).toString(), QString());
    }

    // Every text of the window's printed pages is the text of the same template prepared
    // over the same rows and titled with what the report ran with, whatever the boxes were
    // changed to before "Печать".
    void printedPagesOfTheWindow_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("calls");
        QTest::addColumn<QString>("trunk");
        QTest::addColumn<QString>("calling");
        QTest::addColumn<QString>("title");
        QTest::newRow("hours, durations") << 0 << false << QString() << QString()
                                          << "Занятость линии за период c 14.12.2026 по 16.12.2026";
        QTest::newRow("hours, calls, trunk 10") << 0 << true << "10" << QString()
                                                << "Занятость линии за период c 14.12.2026 по 16.12.2026";
        QTest::newRow("days, durations, number") << 1 << false << QString() << "74951234567"
                                                 << "Занятость линии за период c 14.12.2026 по 16.12.2026";
        QTest::newRow("days, calls") << 1 << true << QString() << QString()
                                     << "Занятость линии за период c 14.12.2026 по 16.12.2026";
    }

    void printedPagesOfTheWindow()
    {
        QFETCH(int, kind);
        QFETCH(bool, calls);
        QFETCH(QString, trunk);
        QFETCH(QString, calling);
        QFETCH(QString, title);
        TForm1 *f = m_form.get();
        QVERIFY(QTest::qWaitForWindowActive(f));
        typeInto(f->DateEditAt, QStringLiteral("14122026"));
        typeInto(f->DateEditTo, QStringLiteral("16122026"));
        if (!trunk.isEmpty())
            typeInto(f->cbTr_Num, trunk);
        if (!calling.isEmpty())
            typeInto(f->cbNumber, calling);
        if (calls)
            QTest::mouseClick(f->ToCall, Qt::LeftButton);
        QTest::mouseClick(kind == 1 ? f->TypeRepItem1 : f->TypeRepItem0, Qt::LeftButton);
        QTest::mouseClick(f->Button2, Qt::LeftButton);
        QVERIFY2(m_errors.shown.isEmpty(), qPrintable(m_errors.shown.join(QLatin1Char('\n'))));
        QVERIFY(f->Button6->isEnabled());
        // The boxes change after the report; the pages keep the report's.
        typeInto(f->DateEditAt, QStringLiteral("01122026"));
        typeInto(f->cbNumber, QStringLiteral("5"));
        typeInto(f->cbTr_Num, QStringLiteral("20"));
        QTest::mouseClick(f->ToCall, Qt::LeftButton);

        PreparedDocument shown;
        int previews = 0;
        QTimer closer;
        connect(&closer, &QTimer::timeout, this, [&] {
            if (auto *d = qobject_cast<ReportPreviewDialog *>(QApplication::activeModalWidget())) {
                ++previews;
                shown = d->document();
                d->reject();
            }
        });
        closer.start(20);
        QTest::mouseClick(f->Button6, Qt::LeftButton);
        closer.stop();
        QCOMPARE(previews, 1);
        QVERIFY2(m_errors.shown.isEmpty(), qPrintable(m_errors.shown.join(QLatin1Char('\n'))));
        QCOMPARE(shown.title, title);

        PrintReports reference(m_dmc->OCIQuery2);
        Report &r = reference.choose(kind);
        PrintReports::setVariables(r, PageTitle{calling, trunk, QDate(2026, 12, 14), QDate(2026, 12, 16), calls, {},
                                                QStringLiteral("ООО «Связь»"), Clock::now()});
        PreparedDocument expected;
        ReportError e;
        QVERIFY2(r.prepare(&expected, &e), qPrintable(e.text()));
        const auto texts = [](const PreparedDocument &doc) {
            QList<QStringList> pages;
            for (const PreparedPage &p : doc.pages) {
                QStringList page;
                for (const PreparedItem &i : p.items)
                    if (const auto *t = std::get_if<PreparedText>(&i))
                        page << t->object + QLatin1Char('=') + t->text;
                pages << page;
            }
            return pages;
        };
        QVERIFY(!expected.pages.isEmpty());
        QCOMPARE(texts(shown), texts(expected));
        // The title line names the report's number and trunk, not the boxes' new ones.
        const QString filterLine = QStringLiteral("по тел. номеру: %1, по TRUNK'у: %2").arg(calling, trunk);
        QVERIFY2(texts(shown).constFirst().contains(QStringLiteral("Memo1=") + filterLine),
                 qPrintable(texts(shown).constFirst().join(QLatin1Char('\n'))));
    }

    // The date boxes hold no date, or the last day comes first: a message, nothing runs.
    void aPeriodThatIsNoPeriod_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("message");
        QTest::newRow("31.02") << "31022026" << "16122026"
                               << "Неверная дата в поле «За период с»: «31.02.2026». Введите дату в виде ДД.ММ.ГГГГ.";
        QTest::newRow("last cleared") << "14122026" << ""
                                      << "Не задана дата в поле «по».";
        QTest::newRow("last before first") << "20122026" << "14122026"
                                           << "Последний день периода (14.12.2026) раньше первого (20.12.2026).";
    }

    void aPeriodThatIsNoPeriod()
    {
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(QString, message);
        TForm1 *f = m_form.get();
        QVERIFY(QTest::qWaitForWindowActive(f));
        const QString statement = f->Memo->toPlainText();
        typeInto(f->DateEditAt, first);
        typeInto(f->DateEditTo, last);
        QTest::mouseClick(f->Button2, Qt::LeftButton);
        QCOMPARE(m_errors.shown, QStringList{message});
        QCOMPARE(f->Memo->toPlainText(), statement);
        QVERIFY(!f->Button6->isEnabled());
        QCOMPARE(f->DBChart1->panelText(0), QString());
    }

    // On a server a report is stopped as well: over QODBC its statement is cancelled and the
    // session serves on; QOCI gives no way to break a call, so its session is left to finish
    // alone and the next report logs in again.
    void stoppingAReportOnAServer_data()
    {
        QTest::addColumn<Route>("route");
        for (Route r : shapedRoutes())
            QTest::newRow(routeName(r)) << r;
    }

    void stoppingAReportOnAServer()
    {
        QFETCH(Route, route);
        m_form.reset();
        m_dmc.reset();
        dropDefaultConnection();
        OracleShapedDriver::script().reset();
        CountingPrompt prompt;
        SqlConnector connector;
        ConnectionSettings s;
        s.driver = routeDriver(route);
        s.database = m_fx->path();
        TDMC dmc;
        QString fatal;
        QVERIFY2(dmc.load(s, &connector, &prompt, &m_errors, &fatal), qPrintable(fatal));
        QCOMPARE(prompt.asked, 1);
        TForm1 form(&dmc, &m_errors);
        form.FormCreate();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        typeInto(form.DateEditAt, QStringLiteral("14122026"));
        typeInto(form.DateEditTo, QStringLiteral("16122026"));
        const int session = DatabaseThread::session();
        OracleShapedDriver::slowNext(1, 60000);
        QTimer::singleShot(400, &form, [&] {
            QVERIFY(OracleShapedDriver::slowRunning() == 1);
            QTest::keyClick(&form, Qt::Key_Escape);
        });
        QElapsedTimer took;
        took.start();
        QTest::mouseClick(form.Button2, Qt::LeftButton);
        QVERIFY2(took.elapsed() < 20000, qPrintable(QString::number(took.elapsed())));
        QCOMPARE(form.DBChart1->panelText(0), QStringLiteral("Отчёт остановлен."));
        QVERIFY2(m_errors.shown.isEmpty(), qPrintable(m_errors.shown.join('|')));
        QCOMPARE(dmc.OCIQuery2->rowCount(), 0);
        QVERIFY(!form.Button6->isEnabled());

        QTest::mouseClick(form.Button2, Qt::LeftButton);
        QVERIFY2(m_errors.shown.isEmpty(), qPrintable(m_errors.shown.join('|')));
        QCOMPARE(dmc.OCIQuery2->rowCount(), 3);
        QVERIFY(form.Button6->isEnabled());
        if (route == Route::OracleShaped) {
            QCOMPARE(DatabaseThread::session(), session + 1);
            QCOMPARE(prompt.asked, 2);
            // The abandoned session ends once its statement does, and closes its connection.
            QCOMPARE(OracleShapedDriver::openConnections(), 2);
            OracleShapedDriver::answerSlowStatements();
            QTRY_COMPARE_WITH_TIMEOUT(OracleShapedDriver::openConnections(), 1, 10000);
        } else {
            QCOMPARE(DatabaseThread::session(), session);
            QCOMPARE(prompt.asked, 1);
        }
        form.close();
    }

    // A server session that drops (here ORA-03113 from the statement) is not left for dead:
    // the next "Сформировать" logs in again, asking for the password, and runs the report.
    void lostSessionLogsInAgain()
    {
        m_form.reset();
        m_dmc.reset();
        dropDefaultConnection();
        CountingPrompt prompt;
        ScriptedServer server(m_fx->path());
        ConnectionSettings s;
        s.driver = QStringLiteral("QOCI");
        s.database = QStringLiteral("ATS");
        TDMC dmc;
        QString fatal;
        QVERIFY2(dmc.load(s, &server, &prompt, &m_errors, &fatal), qPrintable(fatal));
        QCOMPARE(prompt.asked, 1);
        TForm1 form(&dmc, &m_errors);
        form.FormCreate();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // The session drops under the next statement.
        dropSessionUnderToChar();
        typeInto(form.DateEditAt, QStringLiteral("14122026"));
        typeInto(form.DateEditTo, QStringLiteral("16122026"));
        QTest::mouseClick(form.Button2, Qt::LeftButton);
        QCOMPARE(m_errors.shown.size(), 1);
        QVERIFY2(m_errors.shown.first().contains(QLatin1String("ORA-03113")), qPrintable(m_errors.shown.first()));
        QCOMPARE(prompt.asked, 1);
        QTest::mouseClick(form.Button2, Qt::LeftButton);
        QCOMPARE(prompt.asked, 2);
        QCOMPARE(m_errors.shown.size(), 1);
        QCOMPARE(dmc.OCIQuery2->rowCount(), 3);
        QVERIFY(form.Button6->isEnabled());
        form.close();
    }

    // Qt's own dialogs speak Russian.
    void qtDialogsInRussian()
    {
        qunsetenv("NLS_LANG");
        Startup::setUpLocaleAndFonts();
        // Oracle's client gets UTF-8 and Russian where the user set nothing, and keeps a choice.
        QCOMPARE(qgetenv("NLS_LANG"), QByteArray("RUSSIAN_RUSSIA.AL32UTF8"));
        qputenv("NLS_LANG", "AMERICAN_AMERICA.UTF8");
        Startup::setUpLocaleAndFonts();
        QCOMPARE(qgetenv("NLS_LANG"), QByteArray("AMERICAN_AMERICA.UTF8"));
        QMessageBox box(QMessageBox::Question, QString(), QString(), QMessageBox::Ok | QMessageBox::Cancel);
        QCOMPARE(box.button(QMessageBox::Cancel)->text(), QStringLiteral("Отмена"));
        QDialogButtonBox buttons(QDialogButtonBox::Save | QDialogButtonBox::Close);
        QCOMPARE(buttons.button(QDialogButtonBox::Close)->text(), QStringLiteral("Закрыть"));
    }

    // Every text stays readable in its place: with all weekdays excluded, the averages
    // line wraps before the company box; no control reaches past the group box.
    void layoutKeepsTextsReadable()
    {
        TForm1 *f = m_form.get();
        typeInto(f->DateEditAt, QStringLiteral("14122026"));
        for (QCheckBox *b : {f->Monday, f->Tuesday, f->Wednesday, f->Thursday, f->Friday, f->Saturday, f->Sunday})
            QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, QPoint(6, b->height() / 2));
        QCOMPARE(f->lblInfoDays->text(), QStringLiteral("Среднее за 0 дн. Кроме Пн. Вт. Ср. Чт. Пт. Сб. Вс."));
        const QRect info = f->lblInfoDays->geometry();
        QVERIFY2(info.right() < f->ID_Comp->x(), qPrintable(QStringLiteral("%1").arg(info.right())));
        QVERIFY(info.height() >= f->lblInfoDays->heightForWidth(info.width()));
        QVERIFY(info.bottom() < f->FomatTime->height());
        // The window cannot shrink so far that controls disappear.
        f->resize(300, 200);
        QVERIFY(f->FomatTime->height() >= f->ID_Comp->geometry().bottom());
        QVERIFY(f->FomatTime->height() >= info.bottom());
        QVERIFY(f->FomatTime->width() > f->DBGridEh1->geometry().right());
    }

    void keyboardOrder()
    {
        TForm1 *f = m_form.get();
        const QList<QWidget *> expected = {
            f->Button2, f->cbNumber, f->cbNumberTo, f->DateEditAt, f->DateEditTo, f->TypeRepItem0,
            f->TypeRepItem1, f->cbRt_Num, f->Monday, f->Tuesday, f->Wednesday, f->Thursday, f->Friday,
            f->Saturday, f->Sunday, f->EndDay, f->DBGridEh1, f->ToCall, f->cbTr_Num, f->ID_Comp, f->Button6};
        QWidget *cur = expected.first();
        for (int i = 1; i < expected.size(); ++i) {
            QWidget *prev = expected.at(i - 1);
            QWidget *n = cur->nextInFocusChain();
            // Skip the inner parts of the previous control and whatever takes no focus.
            while (n != cur && (n == prev || prev->isAncestorOf(n) || n->focusPolicy() == Qt::NoFocus || !n->isVisible()))
                n = n->nextInFocusChain();
            QVERIFY2(n == expected.at(i) || expected.at(i)->isAncestorOf(n),
                     qPrintable(QStringLiteral("after %1 comes %2, expected %3")
                                    .arg(prev->objectName(), n->objectName(), expected.at(i)->objectName())));
            cur = n;
        }
    }
};

QTEST_MAIN(tst_MainWindow)
#include "tst_mainwindow.moc"
