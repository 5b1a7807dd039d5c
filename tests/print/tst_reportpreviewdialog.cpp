// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/OutputFile.h"
#include "data/Settings.h"
#include "print/MemoryDataSet.h"
#include "print/Report.h"
#include "print/preview/ReportPreviewDialog.h"
#include "print/gui/ReportViewer.h"

#include "../common/FileChecks.h"
#include "../common/SystemFixtures.h"
#include "../common/TestSupport.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>

// Runs the preview dialog and ReportViewer against a real template and a small in-memory data set.
// makeReport and savePdfAs are the shared helpers: the first loads and binds a report, the second
// drives the save action through its dialogs. A modal dialog blocks the call that opens it, so
// savePdfAs and the viewer test start a timer first, and its slot finds the active modal widget
// from inside the nested event loop and answers it. The save test compares checksums taken before
// and after to show that protected files stay as they were.
class tst_ReportPreviewDialog : public QObject
{
    Q_OBJECT

    // A report of one page, prepared or left for ReportViewer to prepare.
    void makeReport(Report *report, MemoryDataSet *rows, VariableDictionary *store)
    {
        // A failing QVERIFY returns from this helper alone; the calling test is marked as failed
        // but goes on with a half-built report.
        ReportError error;
        QVERIFY(report->loadTemplate(QStringLiteral(":/test/templates/layout.xml"), &error));
        // The template's script reads these names, so they must be in the store before the report
        // is prepared; preparationErrorGoesToTheErrorDisplay leaves them out to get its error.
        for (const char *name : {"pages", "rows", "hidden", "twice"})
            store->setValue(QString::fromLatin1(name), qlonglong(0));
        report->setDataSet(rows, "frDBDataSet1", "OCIQuery2");
        report->setScriptVariables(store);
    }

    // Presses "Сохранить в PDF...", picks `file` in the file dialog, answers the question
    // about replacing a file with yes, and returns the text of the error box, if one came.
    QString savePdfAs(ReportPreviewDialog *dialog, const QString &file)
    {
        // The timer's slot fills this by reference while trigger() is still running further down,
        // so both must live in this function until the timer stops.
        QString errorText;
        QTimer driver;
        connect(&driver, &QTimer::timeout, this, [&] {
            // Null when no dialog is open. Both casts then give null and the tick does nothing, so
            // ticks before the file dialog appears or between two dialogs do no harm.
            QWidget *w = QApplication::activeModalWidget();
            if (auto *fd = qobject_cast<QFileDialog *>(w)) {
                // selectFile() leaves a name edit that has the focus alone: type it there.
                if (auto *edit = fd->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                    edit->setText(file);
                else
                    fd->selectFile(file);
                // Later: accepting may ask about replacing the file in a box of its own,
                // which this timer must be free to answer.
                QTimer::singleShot(0, fd, [fd] { static_cast<QDialog *>(fd)->accept(); });
            } else if (auto *box = qobject_cast<QMessageBox *>(w)) {
                // The icon tells the two kinds of box apart: a critical one is the refusal whose
                // text the caller wants, and another one is taken as a question and answered with
                // Yes where it has that button.
                if (box->icon() == QMessageBox::Critical) {
                    errorText = box->text();
                    box->accept();
                } else {
                    if (QAbstractButton *yes = box->button(QMessageBox::Yes))
                        yes->click();
                    else
                        box->accept();
                }
            }
        });
        // Has to run before trigger(), which does not come back while the file dialog is open.
        driver.start(20);
        QAction *save = nullptr;
        for (QAction *a : dialog->findChild<QToolBar *>()->actions()) {
            if (a->text() == QStringLiteral("Сохранить в PDF..."))
                save = a;
        }
        if (save)
            save->trigger();
        driver.stop();
        // A missing action gives a text that is neither empty nor a path, so it fails both the
        // callers that expect success and those that look for the file's name.
        return save ? errorText : QStringLiteral("no save action");
    }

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
        // Sixty rows with one column N, against the single row that the other tests make do with.
        for (int i = 0; i < 60; ++i)
            data.append(QVector<QVariant>{qlonglong(i)});
        MemoryDataSet rows({"N"}, data);
        report.setDataSet(&rows, "frDBDataSet1", "OCIQuery2");
        report.setScriptVariables(&store);
        PreparedDocument doc;
        QVERIFY2(report.prepare(&doc, &error), qPrintable(error.text()));

        ReportPreviewDialog dialog(doc);
        dialog.show();
        // Makes the widget ask for its pages again, so that pageCount() below speaks of the
        // current document.
        dialog.previewWidget()->updatePreview();
        // The preview paginates exactly as the prepared document does.
        QCOMPARE(dialog.previewWidget()->pageCount(), doc.pages.size());

        QStringList actions;
        for (QAction *a : dialog.findChild<QToolBar *>()->actions()) {
            // Separators are actions of the toolbar too; without this the list would hold entries
            // that are no buttons.
            if (!a->isSeparator())
                actions << a->text();
        }
        // Compares the order as well as the texts, so moving a button fails here too.
        QCOMPARE(actions, QStringList({"Увеличить", "Уменьшить", "По ширине", "Страница целиком", "Печать...",
                                       "Сохранить в PDF...", "Закрыть"}));
    }

    void printerKeepsTheSheet()
    {
        PreparedDocument doc;
        // The prepared page is given already turned: 1071 wide and 758 high. QPageLayout keeps
        // size and orientation apart, which is why the size below is still plain A4 next to
        // Landscape.
        doc.pageWidth = 1071;
        doc.pageHeight = 758;
        doc.landscape = true;
        QPrinter printer;
        ReportPreviewDialog::setUpPrinter(&printer, doc);
        QCOMPARE(printer.pageLayout().orientation(), QPageLayout::Landscape);
        QCOMPARE(printer.pageLayout().pageSize().id(), QPageSize::A4);
        // With full page on, the painter's origin is the corner of the paper and not of the
        // printable area, so prepared coordinates are not shifted by the printer's margins.
        QVERIFY(printer.fullPage());
        QCOMPARE(printer.pageLayout().margins(), QMarginsF(0, 0, 0, 0));
    }

    // "Сохранить в PDF" never writes over the database or the settings: not through a
    // link named *.pdf, not when the settings file itself is named so.
    void savePdfRefusesProtectedFiles()
    {
        QTemporaryDir dir;
        ConnectionSettings settings;
        settings.database = dir.filePath(QStringLiteral("calls.db"));
        // Named *.pdf on purpose: the dialog would have no reason to refuse it for its suffix, so
        // the refusal must come from the protected list.
        settings.sourceFile = dir.filePath(QStringLiteral("settings.pdf"));
        for (const QString &f : {settings.database, settings.sourceFile}) {
            QFile file(f);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("not to be replaced");
        }
        // Gives an empty text when the link was made, otherwise the reason why not. Failing to
        // make one is accepted under Wine alone; elsewhere the test fails, so the link case cannot
        // drop out unnoticed.
        const QString noLink = symbolicLink(settings.database, dir.filePath(QStringLiteral("report.pdf")));
        const bool linked = noLink.isEmpty();
        if (!linked && !underWine())
            QFAIL(qPrintable(noLink));
        if (!linked)
            qInfo("%s: only the settings file's own name is tried", qPrintable(noLink));
        // Taken before the first save is tried; the same sums are asked for after the last
        // refusal.
        const QByteArray database = checksum(settings.database);
        const QByteArray ini = checksum(settings.sourceFile);

        Report report;
        MemoryDataSet rows({"N"}, {{qlonglong(1)}});
        VariableDictionary store;
        makeReport(&report, &rows, &store);
        PreparedDocument doc;
        ReportError error;
        QVERIFY2(report.prepare(&doc, &error), qPrintable(error.text()));
        ReportPreviewDialog dialog(doc);
        dialog.setProtectedFiles(OutputFile::protectedFiles(settings));
        dialog.show();

        QStringList names{QStringLiteral("settings.pdf")};
        if (linked)
            names.prepend(QStringLiteral("report.pdf"));
        for (const QString &name : std::as_const(names)) {
            const QString shown = savePdfAs(&dialog, dir.filePath(name));
            // The message must name the path that was picked, so for report.pdf it is the link's
            // own name and not the database behind it. An empty text, meaning that the save went
            // through, fails here.
            QVERIFY2(shown.contains(dir.filePath(name)), qPrintable(shown));
        }
        QCOMPARE(checksum(settings.database), database);
        QCOMPARE(checksum(settings.sourceFile), ini);
        // A save that replaced the link by a new file would leave the database's checksum
        // unchanged, so the link itself is looked at too.
        if (linked)
            QCOMPARE(QFileInfo(dir.filePath(QStringLiteral("report.pdf"))).symLinkTarget(), settings.database);

        // Another file is saved.
        QCOMPARE(savePdfAs(&dialog, dir.filePath(QStringLiteral("free"))), QString());
        // The name was typed as "free" without a suffix, and the file is expected with .pdf added.
        QFile saved(dir.filePath(QStringLiteral("free.pdf")));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QVERIFY(saved.read(5) == "%PDF-");
    }

    // The window's way in: the preview knows the files of the settings it is given.
    void viewerPassesTheProtectedFiles()
    {
        // No save is tried in this test; the paths matter just as entries of the list.
        ConnectionSettings settings;
        settings.database = QStringLiteral("/var/lib/ats/calls.db");
        settings.sourceFile = QStringLiteral("/etc/ats-report.ini");
        Report report;
        MemoryDataSet rows({"N"}, {{qlonglong(1)}});
        VariableDictionary store;
        makeReport(&report, &rows, &store);
        QStringList seen;
        bool shown = false;
        QTimer closer;
        // showReport() blocks while the preview is open, so this timer is what lets the test go
        // on. The list is copied before reject(), while the dialog is certainly still there.
        connect(&closer, &QTimer::timeout, this, [&] {
            if (auto *d = qobject_cast<ReportPreviewDialog *>(QApplication::activeModalWidget())) {
                shown = true;
                seen = d->protectedFiles();
                d->reject();
            }
        });
        closer.start(20);
        RecordingErrors errors;
        // Closing the preview with reject() still counts as Shown: the outcome tells whether a
        // preview came up, not how it was left.
        QCOMPARE(ReportViewer::showReport(report, nullptr, errors, settings), ReportViewer::Outcome::Shown);
        QCOMPARE(errors.shown, QStringList());
        closer.stop();
        QVERIFY(shown);
        QCOMPARE(seen, OutputFile::protectedFiles(settings));
        // The comparison above would also hold for two empty lists, so two entries are asked for
        // by name. The -wal file is SQLite's write-ahead log, which holds committed data not yet
        // moved into the database.
        QVERIFY(seen.contains(settings.database + QStringLiteral("-wal")));
        QVERIFY(seen.contains(settings.sourceFile));
    }

    // A document that cannot be prepared is an error for the error display, and no preview.
    void preparationErrorGoesToTheErrorDisplay()
    {
        Report report;
        MemoryDataSet rows({"N"}, {{qlonglong(1)}});
        VariableDictionary empty; // the template's script reads variables it does not find
        ReportError error;
        QVERIFY(report.loadTemplate(QStringLiteral(":/test/templates/layout.xml"), &error));
        report.setDataSet(&rows, "frDBDataSet1", "OCIQuery2");
        report.setScriptVariables(&empty);
        RecordingErrors errors;
        // No timer closes a dialog here: a preview opened by mistake would block this call instead
        // of slipping through.
        QCOMPARE(ReportViewer::showReport(report, nullptr, errors), ReportViewer::Outcome::Failed);
        QCOMPARE(errors.shown.size(), 1);
        QVERIFY2(errors.shown.constFirst().contains(QStringLiteral("layout.xml")), qPrintable(errors.shown.join('|')));
        QVERIFY(!QApplication::activeModalWidget());
    }
};

QTEST_MAIN(tst_ReportPreviewDialog)
#include "tst_reportpreviewdialog.moc"
