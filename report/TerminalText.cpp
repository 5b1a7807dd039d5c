// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/TerminalText.h"

namespace {

bool isControl(char16_t c)
{
    return c < 0x20 || (c >= 0x7f && c <= 0x9f);
}

QString replaced(const QString &text, bool keepLines)
{
    QString out = text;
    const qsizetype n = out.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = out.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(out.at(i + 1).unicode())) {
            ++i;
            continue;
        }
        // A lone surrogate is a byte of a file name that is no UTF-8 (LocalPath).
        if (QChar::isSurrogate(c) || (isControl(c) && !(keepLines && (c == u'\n' || c == u'\t'))))
            out[i] = QChar(QChar::ReplacementCharacter);
    }
    return out;
}

} // namespace

namespace TerminalText {

QString lines(const QString &text)
{
    return replaced(text, true);
}

QString inLine(const QString &text)
{
    return replaced(text, false);
}

} // namespace TerminalText
