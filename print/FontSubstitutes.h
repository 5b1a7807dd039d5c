#pragma once

// Maps the template fonts that may be missing ("Comic Sans MS", "Arial",
// "MS Sans Serif") to installed families with Cyrillic glyphs. Call once at start-up,
// after the QGuiApplication exists.
void installFontSubstitutes();
