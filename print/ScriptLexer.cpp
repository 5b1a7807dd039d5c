// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/ScriptLexer.h"

// Cuts script source into a flat list of tokens, each with the position of its first character,
// for a parser to read. tokenize() looks at one character to choose the token's kind, finds where
// it ends and then calls advance(), which moves the index, line and column together. The first
// character it can't place ends the run with an error.
static bool isNameStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

bool ScriptLexer::tokenize(const QString &source, QVector<ScriptToken> *tokens, QString *error,
                           int *errorLine, int *errorColumn, int firstLine, int firstColumn)
{
    tokens->clear();
    int line = firstLine;
    int column = firstColumn;
    int i = 0;
    const int n = int(source.size());
    // The only place where i moves; changing i elsewhere would put later positions out of step
    // with the text.
    auto advance = [&](int count) {
        for (int k = 0; k < count && i < n; ++k, ++i) {
            if (source.at(i) == QLatin1Char('\n')) {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
    };
    auto fail = [&](const QString &message, int l, int c) {
        *error = message;
        *errorLine = l;
        *errorColumn = c;
        return false;
    };

    while (i < n) {
        const QChar c = source.at(i);
        if (c.isSpace()) {
            advance(1);
            continue;
        }
        ScriptToken t;
        t.line = line;
        t.column = column;
        if (isNameStart(c)) {
            int j = i;
            while (j < n && (isNameStart(source.at(j)) || source.at(j).isDigit()))
                ++j;
            t.kind = ScriptToken::Name;
            t.text = source.mid(i, j - i);
            advance(j - i);
        } else if (c.isDigit()) {
            int j = i;
            while (j < n && source.at(j).isDigit())
                ++j;
            // The dot belongs to the number only if a digit follows: "1.5" is one token, while
            // "1." gives a Number and a Dot.
            if (j + 1 < n && source.at(j) == QLatin1Char('.') && source.at(j + 1).isDigit()) {
                ++j;
                while (j < n && source.at(j).isDigit())
                    ++j;
            }
            t.kind = ScriptToken::Number;
            t.text = source.mid(i, j - i);
            advance(j - i);
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // '' inside a text literal stands for one quote.
            QString text;
            int j = i + 1;
            bool closed = false;
            while (j < n) {
                if (source.at(j) == c) {
                    // Doubling works for single quotes only: 'it''s' gives it's, but "a""b" gives
                    // two QuotedName tokens.
                    if (c == QLatin1Char('\'') && j + 1 < n && source.at(j + 1) == c) {
                        text += c;
                        j += 2;
                        continue;
                    }
                    closed = true;
                    break;
                }
                // A literal can't cross a line end, so a forgotten quote is reported at its
                // opening instead of swallowing the following lines.
                if (source.at(j) == QLatin1Char('\n'))
                    break;
                text += source.at(j);
                ++j;
            }
            if (!closed)
                return fail(QStringLiteral("незакрытая кавычка"), t.line, t.column);
            t.kind = c == QLatin1Char('\'') ? ScriptToken::Text : ScriptToken::QuotedName;
            t.text = text;
            // Counts both quotes: for 'ab' at i = 0, j stops at 3 and 4 characters are passed.
            advance(j + 1 - i);
        } else if (c == QLatin1Char(':') && i + 1 < n && source.at(i + 1) == QLatin1Char('=')) {
            t.kind = ScriptToken::Assign;
            advance(2);
        } else {
            switch (c.unicode()) {
            case '+': t.kind = ScriptToken::Plus; break;
            case '/': t.kind = ScriptToken::Slash; break;
            case '>': t.kind = ScriptToken::Greater; break;
            case '(': t.kind = ScriptToken::LParen; break;
            case ')': t.kind = ScriptToken::RParen; break;
            case '[': t.kind = ScriptToken::LBracket; break;
            case ']': t.kind = ScriptToken::RBracket; break;
            case '.': t.kind = ScriptToken::Dot; break;
            case ';': t.kind = ScriptToken::Semicolon; break;
            case ',': t.kind = ScriptToken::Comma; break;
            // A lone ":" also ends here, as do "-" and "*", for which there are no tokens.
            default:
                return fail(QStringLiteral("недопустимый символ «%1»").arg(c), t.line, t.column);
            }
            advance(1);
        }
        tokens->append(t);
    }
    // Closes the list even for empty source, so a parser can stop at End without checking the
    // list's size.
    ScriptToken end;
    end.kind = ScriptToken::End;
    end.line = line;
    end.column = column;
    tokens->append(end);
    return true;
}
