#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace zrvclnk {

constexpr std::size_t kMaxPhoneLength = 48;

// The dial string that reaches the modem for a telephone number: digits,
// '*', '#', ',' (pause) and the dial modifiers W (wait for dial tone),
// P (pulse) and T (tone), in either case. Blanks, hyphens and parentheses are
// formatting and dropped. Any other character, a number longer than
// kMaxPhoneLength or one with no dial character left is refused (nullopt):
// the modem must never receive a second command through it.
std::optional<std::string> dialString(std::string_view phone);

// A number of blanks only means a direct line, as an empty one does.
bool isDirectLine(std::string_view phone);

}  // namespace zrvclnk
