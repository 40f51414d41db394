/*
 * Both functions copy the text and put U+FFFD for control characters; one goes by the Unicode
 * category of UTF-16 units, the other scans UTF-8 bytes.
 */
#include "platform/terminal_text.h"

namespace platform {

QString terminalText(const QString& text) {
  QString cleaned = text;
  for (QChar& c : cleaned) {
    if (c.category() == QChar::Other_Control && c != u'\t') c = QChar::ReplacementCharacter;
  }
  return cleaned;
}

std::string terminalLines(std::string_view utf8) {
  static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  std::string cleaned;
  cleaned.reserve(utf8.size());
  for (std::size_t at = 0; at < utf8.size(); ++at) {
    const auto byte = static_cast<unsigned char>(utf8[at]);
    // A lone \r would send the cursor back to the line's start, so it counts as a break just
    // before \n: "a\r\nb" stays, "a\rb" does not.
    const bool lineBreak = byte == '\n' || (byte == '\r' && at + 1 < utf8.size() && utf8[at + 1] == '\n');
    if ((byte < 0x20 && byte != '\t' && !lineBreak) || byte == 0x7F) {
      cleaned += kReplacement;
    } else if (byte == 0xC2 && at + 1 < utf8.size() && static_cast<unsigned char>(utf8[at + 1]) >= 0x80 &&
               static_cast<unsigned char>(utf8[at + 1]) <= 0x9F) {
      // A C1 character, U+0080 to U+009F, in its two bytes.
      cleaned += kReplacement;
      // The pair is one character, so its second byte is skipped.
      ++at;
    } else {
      cleaned += static_cast<char>(byte);
    }
  }
  return cleaned;
}

}  // namespace platform
