#include "print/gui/ReportViewer.h"

#include "print/Report.h"
#include "print/gui/ReportPreviewDialog.h"

#include <QMessageBox>
#include <QProgressDialog>

namespace ReportViewer {

Outcome showReport(const Report &report, QWidget *parent)
{
    QProgressDialog progress(QStringLiteral("Подготовка отчёта..."), QStringLiteral("Отмена"), 0, 0, parent);
    progress.setWindowTitle(QStringLiteral("Отчёт"));
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(300);
    PreparedDocument document;
    ReportError error;
    const bool ok = report.prepare(&document, &error, [&progress](int done, int total) {
        if (progress.maximum() != total)
            progress.setMaximum(total);
        progress.setValue(done);
        return !progress.wasCanceled();
    });
    progress.reset();
    if (!ok) {
        if (error.cancelled)
            return Outcome::Cancelled;
        QMessageBox::critical(parent, QStringLiteral("Ошибка отчёта"), error.text());
        return Outcome::Failed;
    }
    if (document.pages.isEmpty())
        return Outcome::Empty;
    ReportPreviewDialog preview(document, parent);
    preview.exec();
    return Outcome::Shown;
}

} // namespace ReportViewer
