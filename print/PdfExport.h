// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "print/PreparedDocument.h"

#include <QByteArray>
#include <QPageLayout>
#include <QString>
#include <QStringList>

// The sheet of a document as a page layout without margins: the primitives are placed
// on the sheet itself.
QPageLayout documentPageLayout(const PreparedDocument &document);

// The document as the bytes of a PDF file with embedded fonts and vector charts; the
// document's title is the file's title. Needs a QGuiApplication but no window.
bool renderPdf(const PreparedDocument &document, QByteArray *pdf, QString *error);

// Renders the document and writes it through OutputFile ("-" is standard output): a
// failed write is reported and leaves an existing file as it was. None of
// protectedFiles (OutputFile::protectedFiles) is ever written.
bool writePdf(const PreparedDocument &document, const QString &fileName, QString *error,
              const QStringList &protectedFiles = QStringList());
