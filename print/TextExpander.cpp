// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/TextExpander.h"

#include "print/ScriptValue.h"

#include <QDate>

// Turns text lines with bracketed expressions into printed text in two steps. compile cuts a line
// into plain and expression pieces and parses the expressions; expand evaluates the pieces in
// order against an environment and joins the results. Each value passes through formatValue, which
// chooses between a number format, the object's date pattern and the plain form. A fault met while
// cutting stays in the compiled line and is reported only after the pieces before it, so an
// earlier evaluation error comes first.
QString TextExpander::formatDate(const QDate &date, const QString &pattern)
{
    QString out;
    const QString upper = pattern.toUpper();
    int i = 0;
    auto two = [](int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    while (i < pattern.size()) {
        // YYYY has to be tried before YY, or 2024 would print as "2424". Matching uses the
        // upper-case copy, while other characters are copied from the pattern as written.
        if (upper.mid(i, 4) == QLatin1String("YYYY")) {
            out += QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'));
            i += 4;
        } else if (upper.mid(i, 2) == QLatin1String("YY")) {
            out += two(date.year() % 100);
            i += 2;
        } else if (upper.mid(i, 2) == QLatin1String("DD")) {
            out += two(date.day());
            i += 2;
        } else if (upper.mid(i, 2) == QLatin1String("MM")) {
            out += two(date.month());
            i += 2;
        } else {
            out += pattern.at(i);
            ++i;
        }
    }
    return out;
}

// The number format is checked before the value is looked at, so a malformed one fails even for a
// text or a null.
bool TextExpander::formatValue(const QVariant &value, const QString &numberFormat, const TextFormat &format,
                               QString *result, QString *error)
{
    // Stays -1 when no number format is given. A format without a point means 0 decimals, so "10"
    // prints 2.5 as 3.
    int decimals = -1;
    if (!numberFormat.isEmpty()) {
        const QString f = numberFormat.trimmed();
        // "W.D": D decimals; W, the width, has no effect.
        bool ok = !f.isEmpty() && f.at(0).isDigit();
        // W is parsed only to refuse junk such as "1x.2". "10." is refused too, as no digits
        // follow the point.
        const int point = int(f.indexOf(QLatin1Char('.')));
        if (ok)
            f.left(point < 0 ? f.size() : point).toInt(&ok);
        decimals = 0;
        if (ok && point >= 0)
            decimals = f.mid(point + 1).toInt(&ok);
        if (!ok || decimals > 15) {
            *error = QStringLiteral("неизвестный формат «%1»").arg(numberFormat);
            return false;
        }
    }
    // The test is on the value before rounding: 0.001 with "10.2" still prints as 0,00.
    if (format.hideZeros && ScriptValue::isNumber(value) && value.toDouble() == 0.0) {
        result->clear();
        return true;
    }
    // A number format switches the date pattern off: a date given one prints in the plain form of
    // str.
    if (decimals >= 0 && ScriptValue::isNumber(value))
        *result = ScriptValue::fixed(value.toDouble(), decimals);
    else if (decimals < 0 && !format.datePattern.isEmpty() && ScriptValue::isDate(value))
        *result = formatDate(value.toDate(), format.datePattern);
    else
        *result = ScriptValue::str(value);
    return true;
}

TextLine TextExpander::compile(const QString &text, int line)
{
    TextLine compiled;
    compiled.line = line;
    QString plain;
    // Empty stretches add no piece, so "[a][b]" compiles to just two.
    const auto endPlain = [&] {
        if (!plain.isEmpty())
            compiled.pieces.append(TextLine::Piece{plain, false, ScriptProgram(), -1});
        plain.clear();
    };
    int i = 0;
    const int n = int(text.size());
    while (i < n) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('[')) {
            plain += c;
            ++i;
            continue;
        }
        // Find the matching "]", skipping quoted texts and nested brackets.
        int depth = 0;
        // Only the first "#" outside quotes and inner brackets splits off the format. In "[a[1]
        // #5.2]" the depth goes 1, 2, 1, hash becomes 6, j stops at 10 and the format is "5.2".
        int hash = -1;
        int j = i;
        QChar quote;
        for (; j < n; ++j) {
            const QChar d = text.at(j);
            if (!quote.isNull()) {
                if (d == quote)
                    quote = QChar();
                continue;
            }
            if (d == QLatin1Char('\'') || d == QLatin1Char('"'))
                quote = d;
            else if (d == QLatin1Char('['))
                ++depth;
            else if (d == QLatin1Char(']') && --depth == 0)
                break;
            else if (d == QLatin1Char('#') && depth == 1 && hash < 0)
                hash = j;
        }
        endPlain();
        // Reached by an unclosed quote as well, since it swallows the closing bracket. The column
        // is that of the opening bracket.
        if (j >= n) {
            compiled.valid = false;
            compiled.fault.line = line;
            compiled.fault.column = i + 1;
            compiled.fault.message = QStringLiteral("нет закрывающей скобки «]»");
            return compiled;
        }
        const int exprEnd = hash >= 0 ? hash : j;
        TextLine::Piece piece;
        piece.isExpression = true;
        piece.hash = hash;
        if (hash >= 0)
            piece.text = text.mid(hash + 1, j - hash - 1);
        // The expression starts one past the bracket, and columns count from 1, hence i + 2: in
        // "ab[x]" i is 2 and x is in column 4.
        if (!ScriptProgram::parseExpression(text.mid(i + 1, exprEnd - i - 1), &piece.expression, &compiled.fault,
                                            line, i + 2)) {
            compiled.valid = false;
            return compiled;
        }
        compiled.pieces.append(piece);
        i = j + 1;
    }
    endPlain();
    return compiled;
}

// result is written only when every piece succeeded, so a failure leaves it as it was.
bool TextExpander::expand(const TextLine &text, const TextFormat &format, ScriptEnvironment &env, QString *result,
                          ScriptError *error)
{
    QString out;
    for (const TextLine::Piece &p : text.pieces) {
        if (!p.isExpression) {
            out += p.text;
            continue;
        }
        QVariant value;
        if (!p.expression.evaluate(env, &value, error))
            return false;
        QString piece;
        QString message;
        // formatValue takes an empty format to mean none, so a bare "#" has to be caught here.
        if (p.hash >= 0 && p.text.trimmed().isEmpty())
            message = QStringLiteral("пустой формат после «#»");
        if (!message.isEmpty() || !formatValue(value, p.text, format, &piece, &message)) {
            error->line = text.line;
            // Points just past the "#": a 0-based hash of 6 gives column 8. formatValue fails only
            // on a non-empty format, so hash is set here.
            error->column = p.hash + 2;
            error->message = message;
            return false;
        }
        out += piece;
    }
    if (!text.valid) {
        *error = text.fault;
        return false;
    }
    *result = out;
    return true;
}
