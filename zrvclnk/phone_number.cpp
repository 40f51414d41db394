/*
 * Reduces a telephone number to what a modem can dial, refusing it whole at the first unsuitable
 * character.
 */
#include "zrvclnk/phone_number.h"

#include <algorithm>

namespace zrvclnk {
namespace {

bool isFormatting(char c) { return c == ' ' || c == '-' || c == '(' || c == ')'; }

}  // namespace

std::optional<std::string> dialString(std::string_view phone) {
  // Formatting counts towards the limit: 40 digits with 9 hyphens are refused.
  if (phone.size() > kMaxPhoneLength) return std::nullopt;
  std::string dial;
  for (const char c : phone) {
    if (isFormatting(c)) continue;
    if ((c >= '0' && c <= '9') || c == '*' || c == '#' || c == ',') {
      dial.push_back(c);
      continue;
    }
    const char upper = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    if (upper != 'W' && upper != 'P' && upper != 'T') return std::nullopt;
    dial.push_back(upper);
  }
  // Modifiers and pauses alone dial nothing: "W,," passes the loop but is refused here.
  const bool hasDigit =
      std::ranges::any_of(dial, [](char c) { return (c >= '0' && c <= '9') || c == '*' || c == '#'; });
  if (!hasDigit) return std::nullopt;
  return dial;
}

bool isDirectLine(std::string_view phone) {
  // Tabs count as blank here, though dialString refuses them.
  return std::ranges::all_of(phone, [](char c) { return c == ' ' || c == '\t'; });
}

}  // namespace zrvclnk
