#include "print/gui/ReportViewer.h"

#include "data/OutputFile.h"
#include "print/Report.h"
#include "print/gui/PreparationProgress.h"
#include "print/gui/ReportPreviewDialog.h"

#include <QMessageBox>

namespace ReportViewer {

namespace {

Outcome prepareAndShow(const Report &report, QWidget *parent, const QStringList &protectedFiles)
{
    PreparationProgress progress(parent);
    PreparedDocument document;
    ReportError error;
    const bool ok =
        report.prepare(&document, &error, [&progress](int done, int total) { return progress.update(done, total); });
    progress.finish();
    if (!ok) {
        if (error.cancelled)
            return Outcome::Cancelled;
        QMessageBox::critical(parent, QStringLiteral("Ошибка отчёта"), error.text());
        return Outcome::Failed;
    }
    if (document.pages.isEmpty())
        return Outcome::Empty;
    ReportPreviewDialog preview(document, parent);
    preview.setProtectedFiles(protectedFiles);
    preview.exec();
    return Outcome::Shown;
}

} // namespace

Outcome showReport(const Report &report, QWidget *parent)
{
    return prepareAndShow(report, parent, QStringList());
}

Outcome showReport(const Report &report, QWidget *parent, const ConnectionSettings &settings)
{
    return prepareAndShow(report, parent, OutputFile::protectedFiles(settings));
}

} // namespace ReportViewer
