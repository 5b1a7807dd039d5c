// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "print/ChartData.h"
#include "print/ReportTemplate.h"

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QVector>

#include <variant>

// The drawing primitives of a prepared page; all geometry in template units from the
// sheet's top-left corner. object names the template object an item comes from.

// One line of text in its box, drawn left and top aligned.
struct PreparedText
{
    QString object;
    QRectF rect;
    QString text;
    TemplateFont font;
    QColor colour;
};

// A chart in the object's rectangle, on its background colour.
struct PreparedChart
{
    QString object;
    QRectF rect;
    QColor colour;
    ChartSettings settings;
    ChartData chart;
};

// A straight line from rect's top-left to its bottom-right corner.
struct PreparedLine
{
    QString object;
    QRectF rect;
    QColor colour;
    double lineWidth = 1.0;
};

using PreparedItem = std::variant<PreparedText, PreparedChart, PreparedLine>;

struct PreparedPage
{
    QVector<PreparedItem> items;
};

// A laid-out document: every renderer replays these pages as they are.
struct PreparedDocument
{
    // The topmost line of text of the first page; empty when the page has no text.
    QString title;
    double pageWidth = 758.0;
    double pageHeight = 1071.0;
    bool landscape = false;
    QVector<PreparedPage> pages;
};
