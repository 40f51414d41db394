#pragma once
// The font of texts that line up in columns: the information memo, the
// variable grid, the link library's traffic monitor. Qt's fixedPitch() flag
// cannot decide this: some monospaced fonts (Noto Sans Mono among them) are
// reported as proportional, so the choice is made by measuring what a font
// draws, Cyrillic letters included, as the texts are Russian.
#include <QFont>
#include <QStringView>

namespace platform {

// True when `font` draws every character of `text` with the same advance,
// whichever font Qt falls back to for a character the family lacks.
bool DrawsEqualAdvances(const QFont& font, QStringView text);

// The desktop's fixed font when it draws narrow and wide Latin and Cyrillic
// letters alike; otherwise the first installed family of a list of common
// monospaced fonts that does, at the same size; otherwise the desktop's fixed
// font as it is.
QFont FixedPitchFont();

}  // namespace platform
