#pragma once
// Bytes as text: two upper-case hex digits per byte, separated by blanks, the
// form of the frame logs and of the golden frames in docs/wire-protocol.md.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace wire {

std::string toHex(std::span<const std::uint8_t> bytes);
// Reads hex digit pairs, blanks between them allowed; nothing for any other text.
std::optional<std::vector<std::uint8_t>> fromHex(std::string_view text);

}  // namespace wire
