#pragma once
// The button glyphs and the programs' window icons, painted at start.
#include <QIcon>

namespace widgets {

enum class Glyph { SelectDevice, Statistics, Setup, Stop, About, Exit, OpenJournal, DownloadJournal, ReadFlash };

QIcon glyphIcon(Glyph glyph);

enum class ProgramIcon { Access = 0, LinkTest = 1, DialogTest = 2, Journal = 3 };
QIcon programIcon(ProgramIcon program);

}  // namespace widgets
