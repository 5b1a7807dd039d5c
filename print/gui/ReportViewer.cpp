// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/gui/ReportViewer.h"

#include "data/ErrorDisplay.h"
#include "data/OutputFile.h"
#include "print/Report.h"
#include "print/gui/PreparationProgress.h"
#include "print/preview/PreviewParts.h"

namespace ReportViewer {

namespace {

// Both overloads of showReport end here, and each way out maps to one Outcome. Only a failed
// preparation shows a message; Cancelled and Empty leave it to the caller to say anything.
Outcome prepareAndShow(const Report &report, QWidget *parent, ErrorDisplay &errors,
                       const QStringList &protectedFiles, const QString &suggestedName = QString())
{
    const PreviewParts *preview = previewParts();
    PreparationProgress progress(parent);
    PreparedDocument document;
    ReportError error;
    // The callback's false return is how a click on the cancel button reaches the engine.
    const bool ok =
        report.prepare(&document, &error, [&progress](int done, int total) { return progress.update(done, total); });
    // The progress window is application-modal, so it must be gone before the error message or the
    // preview needs the operator's input.
    progress.finish();
    if (!ok) {
        // Tested before the text is shown, so the operator's own cancel raises no error.
        if (error.cancelled)
            return Outcome::Cancelled;
        errors.showReportError(error.text());
        return Outcome::Failed;
    }
    if (document.pages.isEmpty())
        return Outcome::Empty;
    preview->showNamed(document, parent, protectedFiles, suggestedName);
    return Outcome::Shown;
}

} // namespace

Outcome showReport(const Report &report, QWidget *parent, ErrorDisplay &errors)
{
    return prepareAndShow(report, parent, errors, QStringList());
}

Outcome showReport(const Report &report, QWidget *parent, ErrorDisplay &errors, const ConnectionSettings &settings,
                   const QString &suggestedName)
{
    return prepareAndShow(report, parent, errors, OutputFile::protectedFiles(settings), suggestedName);
}

} // namespace ReportViewer
