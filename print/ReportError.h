// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Why a template could not be loaded or a document not prepared. Line and column
// count from 1 inside the text they refer to: the template for load errors, the band's
// script or the object's lines for evaluation errors; 0 when not known.
struct ReportError
{
    QString templateName;
    QString band;
    QString object;
    int line = 0;
    int column = 0;
    QString message;
    bool cancelled = false;

    // One Russian sentence for the operator's error box.
    QString text() const;
};
