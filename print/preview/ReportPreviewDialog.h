// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "print/PreparedDocument.h"

#include <QDialog>
#include <QStringList>

class QPrinter;
class QPrintPreviewWidget;

// The modal preview of a prepared document: zoom, fit, print, save as PDF, close.
class ReportPreviewDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ReportPreviewDialog(const PreparedDocument &document, QWidget *parent = nullptr);
    ~ReportPreviewDialog() override;

    QPrintPreviewWidget *previewWidget() const { return m_preview; }
    const PreparedDocument &document() const { return m_document; }

    // Files "Сохранить в PDF" refuses to write: the database and the settings
    // (OutputFile::protectedFiles).
    void setProtectedFiles(const QStringList &files) { m_protectedFiles = files; }
    QStringList protectedFiles() const { return m_protectedFiles; }

    // Sets the printer to the document's sheet, without margins.
    static void setUpPrinter(QPrinter *printer, const PreparedDocument &document);
    // Paints every page onto a printer set up as above.
    static void paintDocument(QPrinter *printer, const PreparedDocument &document);

private:
    void print();
    void savePdf();

    PreparedDocument m_document;
    QStringList m_protectedFiles;
    QPrinter *m_previewPrinter = nullptr;
    QPrintPreviewWidget *m_preview = nullptr;
};
