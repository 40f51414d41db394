/*
 * Lays out three kinds of request as raw bytes: net, a kind byte of 1, 2 or 3, then the fields,
 * low byte first.
 */
#pragma once
// Request frames as the programs build them, for the tests and the bench.
#include <cstdint>
#include <vector>

namespace zrvclnk::testing {

using Frame = std::vector<std::uint8_t>;

// The cast keeps the lowest eight bits after the shift: 0x1234 gives 0x34 at index 0 and 0x12 at
// index 1. The index must stay within 0 to 3.
inline std::uint8_t byteOf(std::uint32_t value, int index) { return static_cast<std::uint8_t>(value >> (8 * index)); }

inline Frame areaSizeRequest(std::uint8_t net, std::uint16_t area) { return {net, 1, byteOf(area, 0), byteOf(area, 1)}; }

inline Frame objectReadRequest(std::uint8_t net, std::uint16_t object, std::uint16_t length) {
  return {net, 2, byteOf(object, 0), byteOf(object, 1), byteOf(length, 0), byteOf(length, 1)};
}

inline Frame portionRequest(std::uint8_t net, std::uint16_t area, std::uint16_t count, std::uint32_t offset) {
  return {net,           3,           byteOf(area, 0),   byteOf(area, 1),   byteOf(count, 0),
          byteOf(count, 1), byteOf(offset, 0), byteOf(offset, 1), byteOf(offset, 2), byteOf(offset, 3)};
}

}  // namespace zrvclnk::testing
