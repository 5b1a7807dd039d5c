// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

class QWidget;
struct PreparedDocument;

// The print preview (print/preview/) is the one part of the window on Qt Print Support; the
// window reaches it only through this.
struct PreviewParts
{
    // The modal preview of `document` over `parent`, until the operator closes it; its
    // "Сохранить в PDF" never writes over `protectedFiles` and suggests `suggestedName`
    // (without ".pdf"), when given.
    void (*showNamed)(const PreparedDocument &document, QWidget *parent, const QStringList &protectedFiles,
                      const QString &suggestedName);
};

// The preview's functions (print/preview/PreviewShown.cpp), which only that library, on Qt
// Print Support, defines.
const PreviewParts *previewParts();
