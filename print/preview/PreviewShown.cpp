// SPDX-License-Identifier: GPL-3.0-or-later
// The print preview as the window reaches it (print/preview/PreviewParts.h).
#include "print/preview/PreviewParts.h"

#include "print/preview/ReportPreviewDialog.h"

namespace {

void showNamed(const PreparedDocument &document, QWidget *parent, const QStringList &protectedFiles,
               const QString &suggestedName)
{
    ReportPreviewDialog preview(document, suggestedName, parent);
    preview.setProtectedFiles(protectedFiles);
    preview.exec();
}

const PreviewParts parts = {showNamed};

} // namespace

const PreviewParts *previewParts()
{
    return &parts;
}
