/*
 * Checks that the preview dialog shows a prepared document page for page, offers its toolbar
 * actions in a fixed order, and sets up a printer to match the document's sheet. The first test
 * takes the whole path from template through Report to the dialog. The second fills in the sheet
 * fields by hand and calls the static setUpPrinter(), so it needs neither a report nor a window.
 */
#include "print/MemoryDataSet.h"
#include "print/Report.h"
#include "print/gui/ReportPreviewDialog.h"

#include <QAction>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTest>
#include <QToolBar>

class tst_ReportPreviewDialog : public QObject
{
    Q_OBJECT

private slots:
    void showsTheDocument()
    {
        Report report;
        ReportError error;
        QVERIFY(report.loadTemplate(QStringLiteral(":/test/templates/layout.xml"), &error));
        VariableDictionary store;
        for (const char *name : {"pages", "rows", "hidden", "twice"})
            store.setValue(QString::fromLatin1(name), qlonglong(0));
        QVector<QVector<QVariant>> data;
        for (int i = 0; i < 60; ++i)
            data.append(QVector<QVariant>{qlonglong(i)});
        // The report is given pointers to rows and store, so both must stay alive until prepare()
        // has run.
        MemoryDataSet rows({"N"}, data);
        report.setDataSet(&rows);
        report.setScriptVariables(&store);
        PreparedDocument doc;
        QVERIFY2(report.prepare(&doc, &error), qPrintable(error.text()));

        ReportPreviewDialog dialog(doc);
        dialog.show();
        // Forces the pagination now, so that pageCount() does not depend on when the shown widget
        // is painted.
        dialog.previewWidget()->updatePreview();
        // The preview paginates exactly as the prepared document does.
        QCOMPARE(dialog.previewWidget()->pageCount(), doc.pages.size());

        QStringList actions;
        // Separators are actions of the toolbar too and would add entries that are not buttons.
        for (QAction *a : dialog.findChild<QToolBar *>()->actions()) {
            if (!a->isSeparator())
                actions << a->text();
        }
        QCOMPARE(actions, QStringList({"Увеличить", "Уменьшить", "По ширине", "Страница целиком", "Печать...",
                                       "Сохранить в PDF...", "Закрыть"}));
    }

    void printerKeepsTheSheet()
    {
        PreparedDocument doc;
        doc.pageWidth = 1071;
        doc.pageHeight = 758;
        doc.landscape = true;
        QPrinter printer;
        ReportPreviewDialog::setUpPrinter(&printer, doc);
        QCOMPARE(printer.pageLayout().orientation(), QPageLayout::Landscape);
        // QPageSize describes A4 upright, and the orientation turns it, so a sheet of 1071 by 758
        // is still plain A4 here.
        QCOMPARE(printer.pageLayout().pageSize().id(), QPageSize::A4);
        // In full page mode the painter's origin is the corner of the paper, not of the printable
        // area.
        QVERIFY(printer.fullPage());
        QCOMPARE(printer.pageLayout().margins(), QMarginsF(0, 0, 0, 0));
    }
};

QTEST_MAIN(tst_ReportPreviewDialog)
#include "tst_ReportPreviewDialog.moc"
