// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QVector>

struct ScriptToken
{
    enum Kind {
        Name, Number, Text, QuotedName, Assign, Plus, Slash, Greater,
        LParen, RParen, LBracket, RBracket, Dot, Semicolon, Comma, End
    };
    Kind kind = End;
    QString text;   // the name, the digits, or the literal's contents without quotes
    int line = 1;
    int column = 1;
};

// Splits script or expression text into tokens. Line and column count from 1; the
// first line starts at firstColumn so that an expression cut out of a text line keeps
// its columns.
class ScriptLexer
{
public:
    static bool tokenize(const QString &source, QVector<ScriptToken> *tokens, QString *error,
                         int *errorLine, int *errorColumn, int firstLine = 1, int firstColumn = 1);
};
