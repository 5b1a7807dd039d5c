// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "print/ScriptProgram.h"

#include <QString>
#include <QVector>

struct ScriptEnvironment;

// How a text object prints its bracketed values.
struct TextFormat
{
    // The object's own date pattern, e.g. "DD.MM.YYYY"; empty: plain form.
    QString datePattern;
    // A numeric value equal to 0 prints as nothing.
    bool hideZeros = false;
};

// A text line cut into its plain texts and parsed expressions, to be expanded any number
// of times. A line that cannot be cut holds its pieces up to the fault and the fault,
// which expanding reports after the expressions before it, where reading the text would.
struct TextLine
{
    struct Piece
    {
        // Plain text, or for an expression what follows its "#".
        QString text;
        bool isExpression = false;
        ScriptProgram expression;
        // The 0-based position of the expression's "#"; -1 without one.
        int hash = -1;
    };
    int line = 0;
    QVector<Piece> pieces;
    bool valid = true;
    ScriptError fault;
};

// Replaces every [expression] or [expression #format] of a text line by its value.
class TextExpander
{
public:
    // line is the 1-based number of this line inside its object (for error positions).
    static TextLine compile(const QString &text, int line);
    static bool expand(const TextLine &text, const TextFormat &format, ScriptEnvironment &env, QString *result,
                       ScriptError *error);
    static bool expand(const QString &text, int line, const TextFormat &format, ScriptEnvironment &env,
                       QString *result, ScriptError *error)
    {
        return expand(compile(text, line), format, env, result, error);
    }

    // One value as the object prints it; numberFormat is what follows "#" (empty: none).
    static bool formatValue(const QVariant &value, const QString &numberFormat, const TextFormat &format,
                            QString *result, QString *error);

    // "DD.MM.YYYY" style pattern: DD, MM, YYYY, YY; anything else is copied.
    static QString formatDate(const QDate &date, const QString &pattern);
};
