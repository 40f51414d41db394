#include "platform/fixed_pitch_font.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QStringList>
#include <cmath>

namespace platform {
namespace {

// Narrow and wide letters, digits and signs of the texts shown in columns.
constexpr QStringView kMeasuredText = u"il1.:WMm0@ШЩЖЮжщыю";

// Tried in this order when the desktop's fixed font is not fixed in fact.
const QStringList& FallbackFamilies() {
  static const QStringList families = {
      QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Liberation Mono"), QStringLiteral("Noto Sans Mono"),
      QStringLiteral("Noto Mono"),        QStringLiteral("Ubuntu Mono"),     QStringLiteral("FreeMono"),
      QStringLiteral("Courier New"),      QStringLiteral("Nimbus Mono PS"),
  };
  return families;
}

}  // namespace

bool DrawsEqualAdvances(const QFont& font, QStringView text) {
  const QFontMetricsF metrics(font);
  // Hinting may round a glyph's advance; a sixty-fourth of a pixel is below it.
  constexpr qreal kTolerance = 1.0 / 64;
  qreal first = -1;
  for (const QChar c : text) {
    const qreal advance = metrics.horizontalAdvance(c);
    if (first < 0) first = advance;
    if (std::abs(advance - first) > kTolerance) return false;
  }
  return true;
}

QFont FixedPitchFont() {
  const QFont desktop = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  if (DrawsEqualAdvances(desktop, kMeasuredText)) return desktop;
  for (const QString& family : FallbackFamilies()) {
    if (!QFontDatabase::hasFamily(family)) continue;
    QFont candidate = desktop;
    candidate.setFamilies({family});
    candidate.setStyleHint(QFont::TypeWriter);
    if (DrawsEqualAdvances(candidate, kMeasuredText)) return candidate;
  }
  return desktop;
}

}  // namespace platform
