// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window/DateEdit.h"
#include "app/window/TForm1.h"
#include "app/window/TableSaver.h"
#include "app/window/TrafficDialog.h"
#include "data/TDMC.h"
#include "report/CsvWriter.h"

#include "../common/FileChecks.h"
#include "../common/FixtureDb.h"
#include "../common/RussianLocale.h"
#include "../common/SmallTmpfs.h"
#include "../common/TestSupport.h"
#include "../common/WindowUnderTest.h"
#include "../common/XlsxParts.h"

#include <QAbstractButton>
#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QCheckBox>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QStandardPaths>
#include <QTableView>
#include <QTimer>
#include <QtTest>

#include <functional>

// Copying and saving the result from the window, and the traffic tables from their dialog.
class tst_WindowExport : public QObject
{
    Q_OBJECT

    std::unique_ptr<FixtureDb> m_fx;
    std::unique_ptr<TDMC> m_dmc;
    std::unique_ptr<TForm1> m_form;
    RecordingErrors m_errors;

    // 03.12.2001: 3725 s in and 61 s out; 04.12.2001 a call of holding 2 only; 05.12.2001
    // 90 s in and 30 s out on trunk 20.
    void start()
    {
        m_form.reset();
        m_dmc.reset();
        dropDefaultConnection();
        m_fx.reset();
        m_fx = std::make_unique<FixtureDb>();
        m_fx->addStandardLists();
        m_fx->addCall(QStringLiteral("2001-12-03 10:00:00"), 3725, 61);
        m_fx->addCall(QStringLiteral("2001-12-04 12:00:00"), 500, 500, 2);
        m_fx->addCall(QStringLiteral("2001-12-05 11:00:00"), 90, 30, 1, 20);
        QString why;
        QVERIFY2(showWindow(m_fx->path(), &m_errors, &m_dmc, &m_form, &why), qPrintable(why));
        m_errors.shown.clear();
    }

    // "По дням" for 03.12 – 05.12.2001, Sunday left out, trunk and company as at start.
    QString m_suggested; // the name the last save dialog came with

    void runDays()
    {
        TForm1 *f = m_form.get();
        f->DateEditAt->setText(QStringLiteral("03.12.2001"));
        f->DateEditTo->setText(QStringLiteral("05.12.2001"));
        QTest::mouseClick(f->TypeRepItem1, Qt::LeftButton);
        QTest::mouseClick(f->Sunday, Qt::LeftButton);
        QTest::mouseClick(f->Button2, Qt::LeftButton);
        QVERIFY(f->Button6->isEnabled());
        QCOMPARE(f->DBGridEh1->model()->rowCount(), 3);
    }

    QPoint cellCenter(int row, int column) const
    {
        QTableView *g = m_form->DBGridEh1;
        return g->visualRect(g->model()->index(row, column)).center();
    }

    // What the grid shows in its cells, as the rows of a tab-separated text.
    QStringList gridLines(const QList<int> &rows, const QList<int> &columns) const
    {
        QAbstractItemModel *m = m_form->DBGridEh1->model();
        QStringList lines;
        QStringList header;
        for (int c : columns)
            header << m->headerData(c, Qt::Horizontal).toString();
        lines << header.join(QLatin1Char('\t'));
        for (int r : rows) {
            QStringList cells;
            for (int c : columns)
                cells << m->index(r, c).data().toString();
            lines << cells.join(QLatin1Char('\t'));
        }
        return lines;
    }

    // A right click on `target` and a click on `action` in the menu that opens.
    void chooseFromMenu(QWidget *target, QAction *action)
    {
        const QPoint at(target->width() / 2, target->height() / 3);
        QTest::mouseClick(target, Qt::RightButton, Qt::NoModifier, at);
        QContextMenuEvent request(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
        QApplication::sendEvent(target, &request);
        auto *menu = m_form->findChild<QMenu *>(QStringLiteral("contextMenu"));
        QVERIFY(menu);
        QVERIFY(QTest::qWaitFor([&] { return menu->isVisible(); }, 2000));
        QVERIFY(menu->actions().contains(action));
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(action).center());
        QVERIFY(QTest::qWaitFor([&] { return !menu->isVisible(); }, 2000));
    }

    // Runs `open`; in the save dialog that comes, picks `filter` and types `file`, and says
    // yes to replacing a file. False when no save dialog came, or when the dialogs it
    // brought did not all close again (back to the modal dialog that `open` ran in, if any).
    bool saveAs(const std::function<void()> &open, const QString &filter, const QString &file)
    {
        QWidget *const openedFrom = QApplication::activeModalWidget();
        bool seen = false;
        QTimer driver;
        connect(&driver, &QTimer::timeout, this, [&] {
            QWidget *w = QApplication::activeModalWidget();
            if (auto *fd = qobject_cast<QFileDialog *>(w)) {
                if (seen)
                    return;
                seen = true;
                if (auto *edit = fd->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                    m_suggested = edit->text();
                fd->selectNameFilter(filter);
                // The filter's own signal, as choosing it in the list sends it.
                emit fd->filterSelected(filter);
                if (auto *edit = fd->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                    edit->setText(file);
                else
                    fd->selectFile(file);
                QTimer::singleShot(0, fd, [fd] { static_cast<QDialog *>(fd)->accept(); });
            } else if (auto *box = qobject_cast<QMessageBox *>(w)) {
                if (QAbstractButton *yes = box->button(QMessageBox::Yes))
                    yes->click();
                else
                    box->accept();
            }
        });
        driver.start(20);
        open();
        // A menu item's action runs after the click has returned.
        const bool closed =
            QTest::qWaitFor([&] { return seen && QApplication::activeModalWidget() == openedFrom; }, 3000);
        driver.stop();
        return closed;
    }

    void saveFromMenu(const QString &filter, const QString &file)
    {
        QVERIFY(saveAs([&] { chooseFromMenu(m_form->DBGridEh1->viewport(), m_form->saveAction()); }, filter, file));
    }

    // Opens the traffic dialog with its shortcut and saves its tables from it as `filter`.
    // The dialog runs modal inside the shortcut's call, so it is handled from a timer that
    // fires in the dialog's own event loop; the call returns once the dialog has closed.
    void saveFromTrafficDialog(int filter, const QString &path)
    {
        bool handled = false;
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            auto *d = qobject_cast<TrafficDialog *>(QApplication::activeModalWidget());
            if (!d || handled)
                return;
            handled = true;
            poll.stop();
            const bool saved = saveAs([&] { QTest::mouseClick(d->saveButton, Qt::LeftButton); },
                                      TableSaver::nameFilters().at(filter), path);
            d->reject();
            QVERIFY2(saved, "no save dialog came from the traffic dialog, or it did not close");
        });
        poll.start(20);
        QTest::keySequence(m_form.get(), TForm1::trafficShortcut());
        poll.stop();
        QVERIFY2(handled, "no traffic dialog came");
        QVERIFY2(!QApplication::activeModalWidget(), "the traffic dialog stayed open");
    }

    static QByteArray contents(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private slots:
    // The program's locale, whatever the environment's.
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
#ifdef Q_OS_WIN
        // The save dialogs' state file under %LOCALAPPDATA%\qttest, not the user's own.
        QStandardPaths::setTestModeEnabled(true);
#endif
    }
    void init() { start(); }

    // Ctrl+C in the grid with one cell selected, or from the menu, copies the whole result as
    // the grid shows it; numbers with a decimal comma.
    void copiesTheWholeResult_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Ctrl+C after a click on a cell") << "click";
        QTest::newRow("Ctrl+C with the current row only") << "focus";
        QTest::newRow("the context menu") << "menu";
    }
    void copiesTheWholeResult()
    {
        QFETCH(QString, how);
        runDays();
        QTableView *g = m_form->DBGridEh1;
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        if (how == QLatin1String("click")) {
            QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::NoModifier, cellCenter(1, 1));
            QCOMPARE(g->selectionModel()->selectedIndexes().size(), 1);
            QTest::keyClick(g, Qt::Key_C, Qt::ControlModifier);
        } else if (how == QLatin1String("focus")) {
            g->setFocus();
            QVERIFY(g->hasFocus());
            QTest::keyClick(g, Qt::Key_C, Qt::ControlModifier);
        } else {
            chooseFromMenu(g->viewport(), m_form->copyAction());
        }
        const QString text = QGuiApplication::clipboard()->text();
        QCOMPARE(text.split(QLatin1Char('\n')), gridLines({0, 1, 2}, {0, 1, 2, 3, 4}) + QStringList{QString()});
        QCOMPARE(text.section(QLatin1Char('\n'), 0, 1), QStringLiteral("cdate\tI\tTM I\tO\tTM O\n"
                                                                       "03.12.2001\t62,08\t01:02:05\t1,02\t00:01:01"));
        QVERIFY(m_errors.shown.isEmpty());
    }

    // A block of cells, and cells picked one by one, copy as the rows and columns they touch.
    void copiesTheSelectedCells()
    {
        runDays();
        QTableView *g = m_form->DBGridEh1;
        QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::NoModifier, cellCenter(0, 1));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::ShiftModifier, cellCenter(2, 2));
        QTest::keyClick(g, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 gridLines({0, 1, 2}, {1, 2}).join(QLatin1Char('\n')) + QLatin1Char('\n'));

        QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::NoModifier, cellCenter(0, 0));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::ControlModifier, cellCenter(2, 3));
        QTest::keyClick(g, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QStringLiteral("cdate\tO\n03.12.2001\t\n\t0,5\n"));
    }

    // Ctrl+C elsewhere is that control's own: the calling number's text stays its copy.
    void ctrlCInAnotherControl()
    {
        runDays();
        QLineEdit *e = m_form->cbNumber;
        e->setText(QStringLiteral("0123"));
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("0123"));
    }

    // Each kind of file from the menu, each with the result's rows.
    void savesEachKind_data()
    {
        QTest::addColumn<int>("filter");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        QTest::newRow("xlsx") << 0 << "r.xlsx" << "r.xlsx";
        QTest::newRow("excel-ru csv, suffix added") << 1 << "r" << "r.csv";
        QTest::newRow("rfc csv") << 2 << "r.csv" << "r.csv";
    }
    void savesEachKind()
    {
        QFETCH(int, filter);
        QFETCH(QString, typed);
        QFETCH(QString, written);
        runDays();
        QTemporaryDir dir;
        saveFromMenu(TableSaver::nameFilters().at(filter), dir.filePath(typed));
        QVERIFY2(m_errors.shown.isEmpty(), qPrintable(m_errors.shown.join('\n')));
        // The dialog came with the report's own name.
        QVERIFY2(m_suggested.startsWith(QStringLiteral("По дням 03.12.2001–05.12.2001")), qPrintable(m_suggested));
        const QString path = dir.filePath(written);
        QCOMPARE(entries(dir.path()), QStringList{written});
        const QByteArray bytes = contents(path);
        if (filter == 0) {
            QCOMPARE(xlsxSheetNames(path), QStringList({"Отчёт", "Параметры"}));
            QCOMPARE(xlsxCell(path, 1, QStringLiteral("A1")).value, QStringLiteral("cdate"));
            QCOMPARE(xlsxNumberFormat(path, xlsxCell(path, 1, QStringLiteral("A2")).style), QStringLiteral("dd.mm.yyyy"));
            QCOMPARE(xlsxCell(path, 1, QStringLiteral("A2")).value, QStringLiteral("37228"));
            QCOMPARE(xlsxCell(path, 1, QStringLiteral("B2")).type, QString());
            QCOMPARE(xlsxCell(path, 1, QStringLiteral("B2")).value.toDouble(), 62.08);
            QCOMPARE(xlsxCell(path, 1, QStringLiteral("C2")).value, QStringLiteral("01:02:05"));
            const QStringList strings = xlsxSharedStrings(path);
            for (const char *text : {"03.12.2001 – 05.12.2001", "По дням", "по длительности", "ООО «Связь»",
                                     "Воскресенье"})
                QVERIFY2(strings.contains(QString::fromUtf8(text)), text);
        } else if (filter == 1) {
            QVERIFY(bytes.startsWith("\xEF\xBB\xBF" "cdate;I;TM I;O;TM O\r\n03.12.2001;62,08;01:02:05;1,02;00:01:01\r\n"));
        } else {
            QCOMPARE(bytes, CsvWriter::write(*m_dmc->OCIQuery2));
            QVERIFY(bytes.startsWith("cdate,I,TM I,O,TM O\r\n03.12.2001,62.08,01:02:05,1.02,00:01:01\r\n"));
        }
    }

    // Ctrl+S saves too; the rows before any report come without a parameters sheet.
    void shortcutBeforeAnyReport()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("start.xlsx"));
        QVERIFY(saveAs([&] { QTest::keySequence(m_form.get(), TForm1::saveShortcut()); },
                       TableSaver::nameFilters().at(0), path));
        QVERIFY2(m_errors.shown.isEmpty(), qPrintable(m_errors.shown.join('\n')));
        QCOMPARE(xlsxSheetNames(path), QStringList{"Отчёт"});
        QCOMPARE(xlsxCell(path, 1, QStringLiteral("A1")).value, m_dmc->OCIQuery2->columnNames().value(0));
    }

    // Never over the database or the settings: the error says so and the file stays.
    void refusesTheDatabase()
    {
        runDays();
        const QByteArray before = checksum(m_fx->path());
        saveFromMenu(TableSaver::nameFilters().at(2), m_fx->path());
        QCOMPARE(m_errors.shown.size(), 1);
        QVERIFY2(m_errors.shown.first().startsWith(QStringLiteral("Таблицу нельзя сохранить в «%1»").arg(m_fx->path())),
                 qPrintable(m_errors.shown.first()));
        QCOMPARE(checksum(m_fx->path()), before);
    }

    // A write that fails on a full disk is shown, and the old file stays as it was.
    void fullDiskKeepsTheOldFile()
    {
        SmallTmpfs fs;
        if (!fs.unavailable().isEmpty())
            QSKIP(qPrintable(fs.unavailable()));
        runDays();
        const QString path = fs.path() + QStringLiteral("/r.xlsx");
        saveFromMenu(TableSaver::nameFilters().at(0), path);
        QVERIFY(m_errors.shown.isEmpty());
        const QByteArray before = checksum(path);
        QVERIFY(!before.isEmpty());
        QVERIFY(fs.fill());
        saveFromMenu(TableSaver::nameFilters().at(0), path);
        QCOMPARE(m_errors.shown.size(), 1);
        QVERIFY2(m_errors.shown.first().contains(QStringLiteral("«%1»").arg(path)), qPrintable(m_errors.shown.first()));
        QCOMPARE(checksum(path), before);
        QCOMPARE(entries(fs.path()), QStringList({QStringLiteral("filler"), QStringLiteral("r.xlsx")}));
    }

    // The traffic dialog saves its summary, hour profile and trunk table.
    void trafficDialogSaves_data()
    {
        QTest::addColumn<int>("filter");
        QTest::newRow("xlsx") << 0;
        QTest::newRow("excel-ru csv") << 1;
    }
    void trafficDialogSaves()
    {
        QFETCH(int, filter);
        runDays();
        QTemporaryDir dir;
        const QString path = dir.filePath(filter == 0 ? QStringLiteral("t.xlsx") : QStringLiteral("t.csv"));
        saveFromTrafficDialog(filter, path);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(m_errors.shown.isEmpty(), qPrintable(m_errors.shown.join('\n')));
        if (filter == 0) {
            QCOMPARE(xlsxSheetNames(path), QStringList({"Сводка", "По часам", "По транкам", "Параметры"}));
            QCOMPARE(xlsxCell(path, 1, QStringLiteral("A2")).type, QStringLiteral("s"));
            // 3725 s at 10 o'clock over the 2 counted days: about 0,517 erlang.
            QCOMPARE(xlsxCell(path, 2, QStringLiteral("A12")).value, QStringLiteral("10"));
            QCOMPARE(xlsxCell(path, 2, QStringLiteral("B12")).type, QString());
            QVERIFY(xlsxCell(path, 2, QStringLiteral("B12")).value.toDouble() > 0);
            QVERIFY(xlsxSharedStrings(path).contains(QStringLiteral("Допустимые потери, %")));
        } else {
            const QByteArray bytes = contents(path);
            QVERIFY(bytes.startsWith(QStringLiteral("\uFEFFЧас;Нагрузка (Эрл)\r\n0;0\r\n").toUtf8()));
            QVERIFY(bytes.contains(QStringLiteral("\r\n\r\nТранк;Каналов;ЧНН;").toUtf8()));
        }
    }

    // In a Russian session (the application takes LC_NUMERIC with its decimal comma from
    // the environment) the workbooks saved from the window hold their numbers as OOXML has
    // them, so spreadsheets open them: cells, column widths and margins of every sheet.
    void workbooksInTheRussianLocale_data()
    {
        QTest::addColumn<QString>("from");
        QTest::newRow("the result, from the grid's menu") << "menu";
        QTest::newRow("the traffic tables, from their dialog") << "traffic";
    }
    void workbooksInTheRussianLocale()
    {
        QFETCH(QString, from);
        QString locpath;
        QString why;
        QVERIFY2(RussianLocale::path(&locpath, &why), qPrintable(why));
        const RussianLocale::Scope russian(locpath);
        QVERIFY(russian.active());
        runDays();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("r.xlsx"));
        if (from == QLatin1String("menu"))
            saveFromMenu(TableSaver::nameFilters().at(0), path);
        else
            saveFromTrafficDialog(0, path);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(m_errors.shown.isEmpty(), qPrintable(m_errors.shown.join('\n')));
        const QStringList sheets = xlsxSheetNames(path);
        QVERIFY2(sheets.size() >= 2, qPrintable(sheets.join(QLatin1Char(' '))));
        for (int sheet = 1; sheet <= sheets.size(); ++sheet) {
            const QStringList bad = xlsxUnreadableNumbers(path, sheet);
            QVERIFY2(bad.isEmpty(), qPrintable(sheets.at(sheet - 1) + QStringLiteral(": ") + bad.join(QStringLiteral("; "))));
        }
        if (from == QLatin1String("menu"))
            QCOMPARE(xlsxCell(path, 1, QStringLiteral("B2")).value, QStringLiteral("62.08"));
        // The window goes on showing the numbers in Russian.
        QCOMPARE(m_form->DBGridEh1->model()->index(0, 1).data().toString(), QStringLiteral("62,08"));
    }
};

QTEST_MAIN(tst_WindowExport)
#include "tst_windowexport.moc"
