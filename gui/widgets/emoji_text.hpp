#pragma once
// Symbols that the text fonts also draw, in black and white, but that are meant as colour
// emoji. Font fallback only happens for missing glyphs, and this toolkit version ignores the
// emoji variation selector U+FE0F, so such runs have to be given the colour emoji font by hand.
#include <QString>

namespace talvori {

extern const QString EMOJI_FAMILY;

// Length of the emoji run that starts at i (the symbol and its selector), 0 when none does.
// Symbols outside the Basic Multilingual Plane are left to font fallback: no text font here
// has them.
qsizetype emoji_run_at(const QString& text, qsizetype i);

}  // namespace talvori
