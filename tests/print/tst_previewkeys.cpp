// SPDX-License-Identifier: GPL-3.0-or-later
// The print preview from the keyboard: its keys, its focus order, the tooltips that name the
// keys, and what "Сохранить в PDF" suggests.
#include "data/StateFile.h"
#include "print/preview/ReportPreviewDialog.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <functional>

namespace {

PreparedDocument threePages()
{
    PreparedDocument doc;
    doc.title = QStringLiteral("Нагрузка");
    for (int i = 1; i <= 3; ++i) {
        PreparedText text;
        text.rect = QRectF(40, 40, 300, 20);
        text.text = QStringLiteral("Страница %1").arg(i);
        PreparedPage page;
        page.items.append(text);
        doc.pages.append(page);
    }
    return doc;
}

// Runs `press` while a timer waits for a modal dialog of type T over the preview; `seen` is
// called with it, and it is closed. False when none came.
template<typename T>
bool whileModal(const std::function<void()> &press, const std::function<void(T *)> &seen = {})
{
    bool came = false;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (auto *d = qobject_cast<T *>(QApplication::activeModalWidget())) {
            came = true;
            if (seen)
                seen(d);
            d->reject();
        }
    });
    watcher.start(20);
    press();
    // A dialog that did not open at once may still be on its way.
    QTest::qWait(100);
    watcher.stop();
    return came;
}

} // namespace

class tst_PreviewKeys : public QObject
{
    Q_OBJECT

    QTemporaryDir m_state;

    // A shown preview with the keyboard's focus.
    void open(ReportPreviewDialog *dialog)
    {
        dialog->show();
        QApplication::setActiveWindow(dialog);
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        dialog->previewWidget()->updatePreview();
    }

    QToolButton *button(ReportPreviewDialog *dialog, const QString &text)
    {
        auto *bar = dialog->findChild<QToolBar *>();
        for (QAction *a : bar->actions()) {
            if (a->text() == text)
                return qobject_cast<QToolButton *>(bar->widgetForAction(a));
        }
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_state.isValid());
        qputenv("XDG_STATE_HOME", QFile::encodeName(m_state.path()));
    }

    // Tab goes over every button in the toolbar's order and back to the page.
    void tabReachesTheButtons()
    {
        ReportPreviewDialog dialog(threePages());
        open(&dialog);
        const QStringList order = {"Увеличить",  "Уменьшить",          "По ширине", "Страница целиком",
                                   "Печать...", "Сохранить в PDF...", "Закрыть"};
        QWidget *start = QApplication::focusWidget();
        QVERIFY(start);
        QVERIFY(dialog.previewWidget()->isAncestorOf(start) || start == dialog.previewWidget());
        for (const QString &text : order) {
            QTest::keyClick(dialog.focusWidget(), Qt::Key_Tab);
            QToolButton *expected = button(&dialog, text);
            QVERIFY(expected);
            QCOMPARE(QApplication::focusWidget(), expected);
        }
        QTest::keyClick(dialog.focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), start);
        // Backtab from the page goes to the last button; Space there presses it.
        QTest::keyClick(dialog.focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), button(&dialog, "Закрыть"));
        QTest::keyClick(dialog.focusWidget(), Qt::Key_Space);
        QTRY_VERIFY(!dialog.isVisible());
    }

    void tooltipsNameTheKeys_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("tip");
        QTest::newRow("print") << "Печать..." << "Печать (Ctrl+P)";
        QTest::newRow("pdf") << "Сохранить в PDF..." << "Сохранить в PDF (Ctrl+S)";
        QTest::newRow("zoom in") << "Увеличить" << "Увеличить (+)";
        QTest::newRow("zoom out") << "Уменьшить" << "Уменьшить (-)";
        QTest::newRow("close") << "Закрыть" << "Закрыть (Esc)";
    }
    void tooltipsNameTheKeys()
    {
        QFETCH(QString, text);
        QFETCH(QString, tip);
        ReportPreviewDialog dialog(threePages());
        QToolButton *b = button(&dialog, text);
        QVERIFY(b);
        QCOMPARE(b->toolTip(), tip);
    }

    // The zoom keys, wherever the focus is in the preview.
    void keysZoom_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("focusOnButton");
        QTest::addColumn<int>("direction");
        QTest::newRow("+") << int(Qt::Key_Plus) << int(Qt::NoModifier) << false << 1;
        QTest::newRow("Ctrl++") << int(Qt::Key_Plus) << int(Qt::ControlModifier) << false << 1;
        QTest::newRow("keypad +") << int(Qt::Key_Plus) << int(Qt::KeypadModifier) << false << 1;
        QTest::newRow("+ on a button") << int(Qt::Key_Plus) << int(Qt::NoModifier) << true << 1;
        QTest::newRow("-") << int(Qt::Key_Minus) << int(Qt::NoModifier) << false << -1;
        QTest::newRow("Ctrl+-") << int(Qt::Key_Minus) << int(Qt::ControlModifier) << false << -1;
        QTest::newRow("- on a button") << int(Qt::Key_Minus) << int(Qt::NoModifier) << true << -1;
    }
    void keysZoom()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, focusOnButton);
        QFETCH(int, direction);
        ReportPreviewDialog dialog(threePages());
        open(&dialog);
        if (focusOnButton) {
            button(&dialog, "По ширине")->setFocus(Qt::TabFocusReason);
            QCOMPARE(QApplication::focusWidget(), button(&dialog, "По ширине"));
        }
        const qreal before = dialog.previewWidget()->zoomFactor();
        QTest::keyClick(dialog.focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        const qreal after = dialog.previewWidget()->zoomFactor();
        QVERIFY2(direction > 0 ? after > before : after < before,
                 qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(after)));
        QVERIFY(dialog.isVisible());
    }

    void pageKeysTurnPages()
    {
        ReportPreviewDialog dialog(threePages());
        open(&dialog);
        QPrintPreviewWidget *preview = dialog.previewWidget();
        QCOMPARE(preview->pageCount(), 3);
        QCOMPARE(preview->currentPage(), 1);
        QTest::keyClick(dialog.focusWidget(), Qt::Key_PageDown);
        QCOMPARE(preview->currentPage(), 2);
        QTest::keyClick(dialog.focusWidget(), Qt::Key_PageDown);
        QTest::keyClick(dialog.focusWidget(), Qt::Key_PageDown);
        QCOMPARE(preview->currentPage(), 3);
        QTest::keyClick(dialog.focusWidget(), Qt::Key_PageUp);
        QCOMPARE(preview->currentPage(), 2);
        // From a button too.
        button(&dialog, "Печать...")->setFocus(Qt::TabFocusReason);
        QTest::keyClick(dialog.focusWidget(), Qt::Key_PageUp);
        QTest::keyClick(dialog.focusWidget(), Qt::Key_PageUp);
        QCOMPARE(preview->currentPage(), 1);
    }

    void escapeCloses()
    {
        ReportPreviewDialog dialog(threePages());
        open(&dialog);
        QTest::keyClick(dialog.focusWidget(), Qt::Key_Escape);
        QVERIFY(!dialog.isVisible());
    }

    // Ctrl+S opens the PDF dialog in the start folder with the suggested name; Ctrl+P the
    // print dialog. Neither closes the preview.
    void ctrlKeysOpenTheDialogs()
    {
        QTemporaryDir folder;
        QVERIFY(StateFile::setValue(QStringLiteral("saveFolder"), folder.path()));
        ReportPreviewDialog dialog(threePages(), QStringLiteral("Суточный отчёт 01.12.2001–31.12.2001"));
        open(&dialog);
        QString shownFolder;
        QString shownName;
        QVERIFY(whileModal<QFileDialog>(
            [&] { QTest::keyClick(dialog.focusWidget(), Qt::Key_S, Qt::ControlModifier); },
            [&](QFileDialog *d) {
                QCOMPARE(d->objectName(), QStringLiteral("savePdfDialog"));
                shownFolder = d->directory().absolutePath();
                if (auto *edit = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                    shownName = edit->text();
            }));
        QCOMPARE(shownFolder, folder.path());
        QCOMPARE(shownName, QStringLiteral("Суточный отчёт 01.12.2001–31.12.2001.pdf"));
        QVERIFY(dialog.isVisible());

#ifdef Q_OS_WIN
        // Qt's print dialog on Windows is the system's own, run in its own loop: there is
        // no widget of it to see or to close.
        QSKIP("the print dialog is Windows' own");
#endif
        // The offscreen platform gives the focus back to no window when a dialog closes.
        QApplication::setActiveWindow(&dialog);
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QVERIFY(whileModal<QPrintDialog>(
            [&] { QTest::keyClick(dialog.focusWidget(), Qt::Key_P, Qt::ControlModifier); }));
        QVERIFY(dialog.isVisible());
    }
};

QTEST_MAIN(tst_PreviewKeys)
#include "tst_previewkeys.moc"
