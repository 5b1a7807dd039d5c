#include "report/TerminalText.h"

namespace {

bool isControl(char16_t c)
{
    return c < 0x20 || (c >= 0x7f && c <= 0x9f);
}

QString replaced(const QString &text, bool keepLines)
{
    QString out = text;
    for (QChar &ch : out) {
        const char16_t c = ch.unicode();
        if (isControl(c) && !(keepLines && (c == u'\n' || c == u'\t')))
            ch = QChar(QChar::ReplacementCharacter);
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
