// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "print/PreparedDocument.h"

#include <QDialog>
#include <QKeySequence>
#include <QList>
#include <QString>
#include <QStringList>

class QAction;
class QPrinter;
class QPrintPreviewWidget;

// The modal preview of a prepared document: zoom, fit, print, save as PDF, close. Every
// command has its key, named in its button's tooltip: Ctrl+P print, Ctrl+S save as PDF,
// + and - (also with Ctrl) zoom, PgUp and PgDn the pages, Esc close; Tab goes over the
// buttons and the page.
class ReportPreviewDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ReportPreviewDialog(const PreparedDocument &document, QWidget *parent = nullptr);
    // `suggestedName` is the name "Сохранить в PDF" offers, without its extension
    // (TableSaver::reportName); none when empty.
    ReportPreviewDialog(const PreparedDocument &document, const QString &suggestedName, QWidget *parent = nullptr);
    ~ReportPreviewDialog() override;

    void setSuggestedName(const QString &name) { m_suggestedName = name; }
    QString suggestedName() const { return m_suggestedName; }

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
    void turnPage(int by);
    QAction *command(const QString &text, const QString &tip, const QList<QKeySequence> &keys);

    PreparedDocument m_document;
    QString m_suggestedName;
    QStringList m_protectedFiles;
    QPrinter *m_previewPrinter = nullptr;
    QPrintPreviewWidget *m_preview = nullptr;
};
