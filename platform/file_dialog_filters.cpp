/*
 * Walks the list in pairs of text and patterns and makes one Qt filter of each; a last text
 * without patterns is dropped.
 */
#include "platform/file_dialog_filters.h"

namespace platform {

QStringList qtNameFilters(const QString& pipeSeparated) {
  const QStringList parts = pipeSeparated.split(u'|');
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns;
    for (const QString& pattern : parts[i + 1].split(u';', Qt::SkipEmptyParts)) {
      const QStringList variants = pattern == QStringLiteral("*.*")
                                       ? QStringList{QStringLiteral("*")}
                                       : QStringList{pattern.toLower(), pattern.toUpper()};
      for (const QString& variant : variants) {
        // A pattern without letters has two equal variants; one is kept.
        if (!patterns.contains(variant)) patterns << variant;
      }
    }
    // "Plans|*.pln;*.*" comes out as "Plans (*.pln *.PLN *)".
    filters << QStringLiteral("%1 (%2)").arg(parts[i], patterns.join(u' '));
  }
  return filters;
}

}  // namespace platform
