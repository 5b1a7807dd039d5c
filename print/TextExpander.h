#pragma once

#include "print/ScriptProgram.h"

#include <QString>

struct ScriptEnvironment;

// How a text object prints its bracketed values.
struct TextFormat
{
    // The object's own date pattern, e.g. "DD.MM.YYYY"; empty: plain form.
    QString datePattern;
    // A numeric value equal to 0 prints as nothing.
    bool hideZeros = false;
};

// Replaces every [expression] or [expression #format] of a text line by its value.
class TextExpander
{
public:
    // line is the 1-based number of this line inside its object (for error positions).
    static bool expand(const QString &text, int line, const TextFormat &format, ScriptEnvironment &env,
                       QString *result, ScriptError *error);

    // One value as the object prints it; numberFormat is what follows "#" (empty: none).
    static bool formatValue(const QVariant &value, const QString &numberFormat, const TextFormat &format,
                            QString *result, QString *error);

    // "DD.MM.YYYY" style pattern: DD, MM, YYYY, YY; anything else is copied.
    static QString formatDate(const QDate &date, const QString &pattern);
};
