#pragma once

#include <QStringList>

class QWidget;
struct PreparedDocument;

// The print preview needs Qt Print Support, which nothing else in the window uses: the
// preview lives in a module of its own (print/preview/), loaded when the first report is
// printed. The window reaches it only through this.
struct PreviewParts
{
    // The modal preview of `document` over `parent`, until the operator closes it; its
    // "Сохранить в PDF" never writes over `protectedFiles`.
    void (*show)(const PreparedDocument &document, QWidget *parent, const QStringList &protectedFiles);
};

// Loaded when first asked, once: linked into the program, or the module beside the window's
// (report/gui/OwnModule.h). Null when it cannot be loaded, with the text the operator is
// shown in *why ("Предварительный просмотр не открывается: " and the reason).
const PreviewParts *previewParts(QString *why = nullptr);
