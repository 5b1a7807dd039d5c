// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/preview/ReportPreviewDialog.h"

#include "data/StateFile.h"
#include "print/DocumentPainter.h"
#include "print/PdfExport.h"
#include "print/ReportTemplate.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QFileDialog>
#include <QMessageBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

// Shows a prepared document on screen and sends the same pages to paper or to a PDF. The
// constructor builds one action per command and ties it to the preview widget, to print() or to
// savePdf(). Screen and paper share setUpPrinter() and paintDocument(), in that order, so both use
// the document's own sheet; a PDF goes through writePdf() instead. The dialog works on its own
// copy of the document, which it repaints whenever the widget asks.
ReportPreviewDialog::ReportPreviewDialog(const PreparedDocument &document, QWidget *parent)
    : ReportPreviewDialog(document, QString(), parent)
{
}

ReportPreviewDialog::ReportPreviewDialog(const PreparedDocument &document, const QString &suggestedName,
                                         QWidget *parent)
    : QDialog(parent), m_document(document), m_suggestedName(suggestedName)
{
    setWindowTitle(QStringLiteral("Предварительный просмотр"));
    setModal(true);
    // The preview widget only borrows this printer, and a QPrinter has no QObject parent, so the
    // destructor has to delete it. The sheet is set before the widget is built on it.
    m_previewPrinter = new QPrinter(QPrinter::HighResolution);
    setUpPrinter(m_previewPrinter, m_document);
    m_preview = new QPrintPreviewWidget(m_previewPrinter, this);
    connect(m_preview, &QPrintPreviewWidget::paintRequested, this,
            [this](QPrinter *printer) { paintDocument(printer, m_document); });

    using Keys = QList<QKeySequence>;
    const auto key = [](const char *text) { return QKeySequence(QString::fromLatin1(text)); };
    // The first key of the list is the one the tooltip names, here +. Ctrl+= serves keyboards
    // where the plus sign needs Shift.
    QAction *zoomIn = command(QStringLiteral("Увеличить"), QStringLiteral("Увеличить"),
                              Keys{key("+"), key("Ctrl++"), key("Ctrl+=")});
    connect(zoomIn, &QAction::triggered, this, [this] { m_preview->zoomIn(); });
    QAction *zoomOut =
        command(QStringLiteral("Уменьшить"), QStringLiteral("Уменьшить"), Keys{key("-"), key("Ctrl+-")});
    connect(zoomOut, &QAction::triggered, this, [this] { m_preview->zoomOut(); });
    QAction *fitWidth = command(QStringLiteral("По ширине"), QStringLiteral("По ширине"), Keys{});
    connect(fitWidth, &QAction::triggered, this, [this] { m_preview->fitToWidth(); });
    QAction *fitPage = command(QStringLiteral("Страница целиком"), QStringLiteral("Страница целиком"), Keys{});
    connect(fitPage, &QAction::triggered, this, [this] { m_preview->fitInView(); });
    QAction *printAction = command(QStringLiteral("Печать..."), QStringLiteral("Печать"), Keys{key("Ctrl+P")});
    connect(printAction, &QAction::triggered, this, &ReportPreviewDialog::print);
    QAction *saveAction =
        command(QStringLiteral("Сохранить в PDF..."), QStringLiteral("Сохранить в PDF"), Keys{key("Ctrl+S")});
    connect(saveAction, &QAction::triggered, this, &ReportPreviewDialog::savePdf);
    QAction *closeAction = command(QStringLiteral("Закрыть"), QStringLiteral("Закрыть"), Keys{key("Esc")});
    connect(closeAction, &QAction::triggered, this, &QDialog::accept);
    // The pages have keys of their own and no buttons.
    QAction *previousPage = command(QStringLiteral("Предыдущая страница"), QStringLiteral("Предыдущая страница"),
                                    Keys{QKeySequence(Qt::Key_PageUp)});
    connect(previousPage, &QAction::triggered, this, [this] { turnPage(-1); });
    QAction *nextPage = command(QStringLiteral("Следующая страница"), QStringLiteral("Следующая страница"),
                                Keys{QKeySequence(Qt::Key_PageDown)});
    connect(nextPage, &QAction::triggered, this, [this] { turnPage(1); });

    auto *bar = new QToolBar(this);
    const QList<QAction *> buttons = {zoomIn, zoomOut, fitWidth, fitPage, printAction, saveAction, closeAction};
    for (QAction *a : buttons) {
        if (a == printAction || a == closeAction)
            bar->addSeparator();
        bar->addAction(a);
    }
    // Tab goes from the page over the buttons in their order, and back to the page.
    QWidget *page = m_preview->findChild<QAbstractScrollArea *>();
    // The scroll area inside the preview widget is what takes the keyboard; the widget itself
    // stands in if none is found.
    if (!page)
        page = m_preview;
    QWidget *previous = page;
    for (QAction *a : buttons) {
        QWidget *button = bar->widgetForAction(a);
        // A tool bar gives its buttons no focus by default, which would leave them out of the Tab
        // order. With TabFocus, a mouse click still leaves the focus on the page.
        button->setFocusPolicy(Qt::TabFocus);
        setTabOrder(previous, button);
        previous = button;
    }

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(m_preview, 1);
    resize(900, 1000);
    page->setFocus();
}

// Makes an action that belongs to the dialog and returns it unconnected; the caller connects
// triggered. Without keys the tooltip is the bare tip, since constFirst() needs a list that is not
// empty.
QAction *ReportPreviewDialog::command(const QString &text, const QString &tip, const QList<QKeySequence> &keys)
{
    auto *action = new QAction(text, this);
    if (!keys.isEmpty()) {
        action->setShortcuts(keys);
        // Anywhere in the preview, whichever of its parts has the focus.
        action->setShortcutContext(Qt::WindowShortcut);
        action->setToolTip(QStringLiteral("%1 (%2)").arg(tip, keys.constFirst().toString(QKeySequence::NativeText)));
    } else {
        action->setToolTip(tip);
    }
    // A shortcut works only while its action is attached to a widget. The two page actions have no
    // button, so this is their only attachment.
    addAction(action);
    return action;
}

// Past either end the page stays where it is: on page 3 of 3, a step of 1 asks for 4 and gets 3.
// The inner max keeps the upper bound at 1 when the count is 0, as qBound needs its bounds in
// order.
void ReportPreviewDialog::turnPage(int by)
{
    const int page = qBound(1, m_preview->currentPage() + by, std::max(1, m_preview->pageCount()));
    m_preview->setCurrentPage(page);
}

// Deleting the child widget by hand also takes it off the dialog's list of children, so QDialog
// does not delete it a second time.
ReportPreviewDialog::~ReportPreviewDialog()
{
    // The preview widget paints onto the printer, so it goes first.
    delete m_preview;
    delete m_previewPrinter;
}

void ReportPreviewDialog::setUpPrinter(QPrinter *printer, const PreparedDocument &document)
{
    printer->setPageLayout(documentPageLayout(document));
    // Puts the painter's origin at the corner of the sheet instead of inside the printer's
    // margins, so page positions count from the paper's edge.
    printer->setFullPage(true);
    printer->setDocName(document.title); // the print job's name, and a PDF's title
}

void ReportPreviewDialog::paintDocument(QPrinter *printer, const PreparedDocument &document)
{
    QPainter painter;
    if (!painter.begin(printer))
        return;
    // Printer dots per template unit, read from the printer at each call because the screen's and
    // the paper's may differ in resolution.
    const double scale = printer->resolution() / TemplateUnits::PerInch;
    for (int i = 0; i < document.pages.size(); ++i) {
        // The printer already stands on its first page after begin(), so three pages take two
        // calls; one more in front would put out a blank sheet.
        if (i > 0)
            printer->newPage();
        DocumentPainter::paintPage(&painter, document.pages.at(i), scale);
    }
    painter.end();
}

// Uses a printer of its own, so what the operator picks in the print dialog does not touch the one
// behind the preview.
void ReportPreviewDialog::print()
{
    QPrinter printer(QPrinter::HighResolution);
    setUpPrinter(&printer, m_document);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The dialog may offer other paper; the document keeps its own sheet.
    setUpPrinter(&printer, m_document);
    paintDocument(&printer, m_document);
}

void ReportPreviewDialog::savePdf()
{
    QFileDialog dialog(this, QStringLiteral("Сохранить в PDF"));
    dialog.setObjectName(QStringLiteral("savePdfDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The same dialog on every desktop, as the table's.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilter(QStringLiteral("Документы PDF (*.pdf)"));
    dialog.setDirectory(SaveLocation::startFolder());
    const QString base = SaveLocation::fileName(m_suggestedName);
    // With an empty base the name box stays as it is, instead of offering a bare .pdf.
    if (!base.isEmpty())
        dialog.selectFile(base + QLatin1String(".pdf"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    QString file = dialog.selectedFiles().constFirst();
    if (file.isEmpty())
        return;
    SaveLocation::remember(file);
    // The ending is added before writePdf() compares the name with the protected files, so the
    // check sees the final name: report becomes report.pdf, while REPORT.PDF stays.
    if (!file.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        file += QLatin1String(".pdf");
    QString error;
    if (!writePdf(m_document, file, &error, m_protectedFiles))
        QMessageBox::critical(this, QStringLiteral("Ошибка"), error);
}
