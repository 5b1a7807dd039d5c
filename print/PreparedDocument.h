#pragma once

#include "print/ChartData.h"
#include "print/ReportTemplate.h"

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QVector>

// One drawing primitive of a prepared page; all geometry in template units from the
// sheet's top-left corner.
struct PreparedItem
{
    enum Kind { Text, Chart, Line };
    Kind kind = Text;
    // The object the item comes from.
    QString object;
    // Text: the line's box (one line of text, drawn left and top aligned).
    // Chart: the object's rectangle. Line: from topLeft to bottomRight.
    QRectF rect;
    QString text;
    TemplateFont font;
    // Chart background or line colour.
    QColor colour;
    double lineWidth = 1.0;
    ChartSettings chartSettings;
    ChartData chart;
};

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
