// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "print/PreparedDocument.h"

class QPainter;

// Replays prepared pages onto any painter: PDF, printer or preview.
class DocumentPainter
{
public:
    // devicePerUnit: device pixels per template unit; the page is drawn from the
    // painter's current origin, which must be the sheet's top-left corner.
    static void paintPage(QPainter *painter, const PreparedPage &page, double devicePerUnit);
};
