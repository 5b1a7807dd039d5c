// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Maps the designed fonts that may be missing ("Comic Sans MS", "Arial",
// "MS Sans Serif") to installed families with Cyrillic glyphs. Call once at start-up,
// after the QGuiApplication exists.
void installFontSubstitutes();

// The family to draw `family` with: itself when installed and scalable, else the first
// installed scalable substitute with Cyrillic glyphs (itself when there is none). The system's own font matching is not trusted here:
// it may pick a face without Cyrillic (a script face for "Comic Sans MS").
QString resolvedFontFamily(const QString &family);
