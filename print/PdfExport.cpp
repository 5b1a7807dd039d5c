// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/PdfExport.h"

#include "data/OutputFile.h"
#include "print/DocumentPainter.h"
#include "print/ReportTemplate.h"

#include <QBuffer>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <cmath>
#include <memory>
#include <new>

// Turns a prepared document into PDF bytes and stores them. writePdf checks the target name
// against the protected files, has renderPdf build the whole PDF in memory, and hands the bytes to
// OutputFile only when that succeeded, so a failed rendering never reaches the target. Sheet size
// and orientation are worked out separately, and the pages are replayed by DocumentPainter.
QPageLayout documentPageLayout(const PreparedDocument &document)
{
    const double shortSide = std::min(document.pageWidth, document.pageHeight);
    const double longSide = std::max(document.pageWidth, document.pageHeight);
    QPageSize size;
    // Sides are compared after rounding to whole units, so 757.6 by 1071.3 still counts as A4.
    if (std::lround(shortSide) == 758 && std::lround(longSide) == 1071) {
        size = QPageSize(QPageSize::A4);
    } else {
        const double mm = 25.4 / TemplateUnits::PerInch;
        // The size is given upright, short side first; the orientation passed to QPageLayout below
        // is what turns the sheet.
        size = QPageSize(QSizeF(shortSide * mm, longSide * mm), QPageSize::Millimeter);
    }
    return QPageLayout(size, document.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0));
}

bool renderPdf(const PreparedDocument &document, QByteArray *pdf, QString *error)
{
    if (document.pages.isEmpty()) {
        if (error)
            *error = QStringLiteral("в документе нет страниц");
        return false;
    }
    QBuffer buffer(pdf);
    buffer.open(QIODevice::WriteOnly | QIODevice::Truncate);
    // Out of memory, Qt's PDF engine is left half way through a page; ending it again, as
    // the painter's destructor would while the exception passes, throws once more and
    // aborts the program. The two are then left as they are for the caller to end the run.
    auto writer = std::make_unique<QPdfWriter>(&buffer);
    // Declared after the writer so that on a normal return it is destroyed first, while its device
    // still exists.
    auto painter = std::make_unique<QPainter>();
    try {
        writer->setCreator(QStringLiteral("ats-report"));
        writer->setTitle(document.title);
        writer->setResolution(1200);
        if (!writer->setPageLayout(documentPageLayout(document))) {
            if (error)
                *error = QStringLiteral("не удалось задать размер страницы");
            return false;
        }
        const bool begun = painter->begin(writer.get());
        if (begun) {
            // Dots per inch divided by units per inch gives the dots per template unit that
            // paintPage expects.
            const double scale = writer->resolution() / TemplateUnits::PerInch;
            // begin() already opens the first page, so newPage() is called only from the second
            // on; calling it for the first would leave a blank sheet in front.
            for (int i = 0; i < document.pages.size(); ++i) {
                if (i > 0)
                    writer->newPage();
                DocumentPainter::paintPage(painter.get(), document.pages.at(i), scale);
            }
        }
        // The order matters: end() is skipped when begin() failed, and it completes the PDF, so
        // the bytes can be judged only after it.
        if (!begun || !painter->end() || pdf->isEmpty()) {
            if (error)
                *error = QStringLiteral("не удалось построить документ PDF");
            return false;
        }
    } catch (const std::bad_alloc &) {
        painter.release();
        writer.release();
        buffer.close();
        throw;
    }
    return true;
}

bool writePdf(const PreparedDocument &document, const QString &fileName, QString *error,
              const QStringList &protectedFiles)
{
    // Checked before rendering, so a refused name costs no work.
    const QString kept = OutputFile::protectedMatch(fileName, protectedFiles);
    if (!kept.isEmpty()) {
        if (error)
            *error = QStringLiteral("Отчёт нельзя сохранить в «%1»: это файл базы данных или настроек программы (%2). "
                                    "Выберите другой файл.")
                         .arg(fileName, kept);
        return false;
    }
    QByteArray pdf;
    if (!renderPdf(document, &pdf, error))
        return false;
    return OutputFile::write(fileName, pdf, error);
}
