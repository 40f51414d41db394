#pragma once
// The button glyphs, the window icon and the four lamps, painted at start.
#include <QIcon>
#include <QPixmap>

namespace ctlaccess {

enum class Glyph { SelectDevice, Statistics, Setup, Stop, About, Exit, OpenJournal, DownloadJournal, ReadFlash };

QIcon glyphIcon(Glyph glyph);
QIcon windowIcon();

// Lamp pictures of 32 x 32 pixels on a silver background.
enum class Lamp { Grey = 0, Green = 1, Red = 2, Yellow = 3 };
QPixmap lampPixmap(Lamp lamp);

}  // namespace ctlaccess
