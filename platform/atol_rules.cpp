#include "platform/atol_rules.h"

#include <QString>
#include <limits>

namespace platform {

int64_t atolRules(std::string_view text) {
  size_t pos = 0;
  auto isSpace = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  while (pos < text.size() && isSpace(text[pos])) ++pos;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) negative = text[pos++] == '-';
  // Accumulate as a negative number so that INT64_MIN itself fits.
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  int64_t value = 0;
  bool overflow = false;
  for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
    const int digit = text[pos] - '0';
    if (value < (kMin + digit) / 10) overflow = true;
    if (!overflow) value = value * 10 - digit;
  }
  if (overflow) return negative ? kMin : std::numeric_limits<int64_t>::max();
  if (negative) return value;
  return value == kMin ? std::numeric_limits<int64_t>::max() : -value;
}

int64_t atolRules(const QString& text) {
  // Only ASCII blanks, signs and digits matter; anything else ends the number.
  const QByteArray latin = text.toLatin1();
  return atolRules(std::string_view(latin.constData(), static_cast<size_t>(latin.size())));
}

}  // namespace platform
