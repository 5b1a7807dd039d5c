// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/preview/ReportPreviewDialog.h"

#include "print/DocumentPainter.h"
#include "print/PdfExport.h"
#include "print/ReportTemplate.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QToolBar>
#include <QVBoxLayout>

ReportPreviewDialog::ReportPreviewDialog(const PreparedDocument &document, QWidget *parent)
    : QDialog(parent), m_document(document)
{
    setWindowTitle(QStringLiteral("Предварительный просмотр"));
    setModal(true);
    m_previewPrinter = new QPrinter(QPrinter::HighResolution);
    setUpPrinter(m_previewPrinter, m_document);
    m_preview = new QPrintPreviewWidget(m_previewPrinter, this);
    connect(m_preview, &QPrintPreviewWidget::paintRequested, this,
            [this](QPrinter *printer) { paintDocument(printer, m_document); });

    auto *bar = new QToolBar(this);
    bar->addAction(QStringLiteral("Увеличить"), this, [this] { m_preview->zoomIn(); });
    bar->addAction(QStringLiteral("Уменьшить"), this, [this] { m_preview->zoomOut(); });
    bar->addAction(QStringLiteral("По ширине"), this, [this] { m_preview->fitToWidth(); });
    bar->addAction(QStringLiteral("Страница целиком"), this, [this] { m_preview->fitInView(); });
    bar->addSeparator();
    bar->addAction(QStringLiteral("Печать..."), this, &ReportPreviewDialog::print);
    bar->addAction(QStringLiteral("Сохранить в PDF..."), this, &ReportPreviewDialog::savePdf);
    bar->addSeparator();
    bar->addAction(QStringLiteral("Закрыть"), this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(m_preview, 1);
    resize(900, 1000);
}

ReportPreviewDialog::~ReportPreviewDialog()
{
    // The preview widget paints onto the printer, so it goes first.
    delete m_preview;
    delete m_previewPrinter;
}

void ReportPreviewDialog::setUpPrinter(QPrinter *printer, const PreparedDocument &document)
{
    printer->setPageLayout(documentPageLayout(document));
    printer->setFullPage(true);
    printer->setDocName(document.title); // the print job's name, and a PDF's title
}

void ReportPreviewDialog::paintDocument(QPrinter *printer, const PreparedDocument &document)
{
    QPainter painter;
    if (!painter.begin(printer))
        return;
    const double scale = printer->resolution() / TemplateUnits::PerInch;
    for (int i = 0; i < document.pages.size(); ++i) {
        if (i > 0)
            printer->newPage();
        DocumentPainter::paintPage(&painter, document.pages.at(i), scale);
    }
    painter.end();
}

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
    QString file = QFileDialog::getSaveFileName(this, QStringLiteral("Сохранить в PDF"), QString(),
                                                QStringLiteral("Документы PDF (*.pdf)"));
    if (file.isEmpty())
        return;
    if (!file.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        file += QLatin1String(".pdf");
    QString error;
    if (!writePdf(m_document, file, &error, m_protectedFiles))
        QMessageBox::critical(this, QStringLiteral("Ошибка"), error);
}
