// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "print/ReportError.h"

#include <QColor>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVector>

#include <variant>

// Template units: 1/91.6256157635468 inch. A4 is 758 x 1071 of them.
namespace TemplateUnits {
constexpr double PerInch = 91.6256157635468;
constexpr double PerPoint = PerInch / 72.0;
// The printable area leaves this much free on every side of the sheet.
constexpr double Margin = 18.0;
} // namespace TemplateUnits

struct TemplateFont
{
    QString family = QStringLiteral("Arial");
    double points = 10.0;
    bool bold = false;
    bool italic = false;
    QColor colour = Qt::black;
};

struct ChartSettings
{
    bool legend = true;
    bool axes = true;
    bool pointMarks = false;
};

// What every object of a band has. Left from the sheet's left edge, top from the band's
// top, in units.
struct TemplateObjectBase
{
    QString name;
    QRectF rect;
    int templateLine = 0;
};

struct TextObject : TemplateObjectBase
{
    QStringList lines;
    TemplateFont font;
    QString datePattern;
    bool hideZeros = false;
    double insetLeft = 2.0;
    double insetTop = 1.0;
    // Extra height of each line over the font's size, in units.
    double lineSpacing = 2.0;
    bool wordWrap = true;
};

struct ChartObject : TemplateObjectBase
{
    // The data lines (see ChartData); band scripts may change them while a report prepares.
    QStringList lines;
    QColor background = Qt::white;
    ChartSettings settings;
};

struct LineObject : TemplateObjectBase
{
    QColor colour = Qt::black;
    double lineWidth = 1.0;
};

// One object of a band: each kind is its own type, so that a new kind is a new
// alternative that every std::visit over objects has to handle.
using TemplateObject = std::variant<TextObject, ChartObject, LineObject>;

inline const TemplateObjectBase &objectBase(const TemplateObject &o)
{
    return std::visit([](const TemplateObjectBase &b) -> const TemplateObjectBase & { return b; }, o);
}

struct TemplateBand
{
    enum Kind { PageHeader, MasterData };
    Kind kind = MasterData;
    QString name;
    double height = 0.0;
    bool visible = true;
    // The data-set adaptor's name, or a whole number N: print N times.
    QString dataSource;
    QString script;
    int templateLine = 0;
    QVector<TemplateObject> objects;
};

// A report template: the page and its bands in print order, read from XML.
struct ReportTemplate
{
    QString name;
    int version = 1;
    // The sheet as laid out, in units (landscape A4: 1071 x 758).
    double pageWidth = 758.0;
    double pageHeight = 1071.0;
    bool landscape = false;
    int columns = 1;
    QVector<TemplateBand> bands;

    // name is used in error messages only.
    static bool parse(const QByteArray &xml, const QString &name, ReportTemplate *result, ReportError *error);
    // Loads a compiled-in template; only Qt resource paths (":/...") are accepted.
    static bool load(const QString &resourcePath, ReportTemplate *result, ReportError *error);

};
