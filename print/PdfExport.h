#pragma once

#include "print/PreparedDocument.h"

#include <QPageLayout>
#include <QString>

// The sheet of a document as a page layout without margins: the primitives are placed
// on the sheet itself.
QPageLayout documentPageLayout(const PreparedDocument &document);

// Writes the document as a PDF file with embedded fonts and vector charts; the document's
// title is the file's title. Needs a QGuiApplication but no window.
bool writePdf(const PreparedDocument &document, const QString &fileName, QString *error);
