// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Texts as the commands print them on a terminal or standard error. Each C0 control
// character, DEL and each C1 control (U+0080 … U+009F) becomes U+FFFD, so that no text
// from the database, the settings or the command line can move the cursor, retitle the
// terminal or ring its bell; the reader sees that something stood there. So does each
// byte of a file name that is no UTF-8.
namespace TerminalText {

// Keeps line feeds and tabs: for the program's own lines, which hold them where it put them.
QString lines(const QString &text);

// Line feeds and tabs too: for a text from elsewhere inside one line of a message.
QString inLine(const QString &text);

} // namespace TerminalText
