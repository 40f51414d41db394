#include "platform/terminal_text.h"

namespace platform {

QString terminalText(const QString& text) {
  QString cleaned = text;
  for (QChar& c : cleaned) {
    if (c.category() == QChar::Other_Control && c != u'\t') c = QChar::ReplacementCharacter;
  }
  return cleaned;
}

}  // namespace platform
