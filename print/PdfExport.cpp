#include "print/PdfExport.h"

#include "print/DocumentPainter.h"
#include "print/ReportTemplate.h"

#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <cmath>

QPageLayout documentPageLayout(const PreparedDocument &document)
{
    const double shortSide = std::min(document.pageWidth, document.pageHeight);
    const double longSide = std::max(document.pageWidth, document.pageHeight);
    QPageSize size;
    if (std::lround(shortSide) == 758 && std::lround(longSide) == 1071) {
        size = QPageSize(QPageSize::A4);
    } else {
        const double mm = 25.4 / TemplateUnits::PerInch;
        size = QPageSize(QSizeF(shortSide * mm, longSide * mm), QPageSize::Millimeter);
    }
    return QPageLayout(size, document.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0));
}

bool writePdf(const PreparedDocument &document, const QString &fileName, QString *error)
{
    if (document.pages.isEmpty()) {
        if (error)
            *error = QStringLiteral("в документе нет страниц");
        return false;
    }
    QPdfWriter writer(fileName);
    writer.setCreator(QStringLiteral("ats-report"));
    writer.setTitle(document.title);
    writer.setResolution(1200);
    if (!writer.setPageLayout(documentPageLayout(document))) {
        if (error)
            *error = QStringLiteral("не удалось задать размер страницы");
        return false;
    }
    QPainter painter;
    if (!painter.begin(&writer)) {
        if (error)
            *error = QStringLiteral("не удалось открыть файл «%1» для записи").arg(fileName);
        return false;
    }
    const double scale = writer.resolution() / TemplateUnits::PerInch;
    for (int i = 0; i < document.pages.size(); ++i) {
        if (i > 0)
            writer.newPage();
        DocumentPainter::paintPage(&painter, document.pages.at(i), scale);
    }
    if (!painter.end()) {
        if (error)
            *error = QStringLiteral("не удалось записать файл «%1»").arg(fileName);
        return false;
    }
    return true;
}
