/*
 * Reads and appends 16- and 32-bit integers low byte first, the 32-bit forms made of two 16-bit
 * ones, low half first.
 */
#pragma once
// Little-endian fields in payloads.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace ctlemu {

using Bytes = std::vector<std::uint8_t>;

// There is no bounds check: the span must hold bytes at and at + 1. Bytes 34 12 (hex) give 0x34 |
// 0x1200 = 0x1234.
inline std::uint16_t get16(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

inline std::uint32_t get32(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint32_t>(get16(bytes, at)) | (static_cast<std::uint32_t>(get16(bytes, at + 2)) << 16);
}

inline void put16(Bytes& bytes, std::uint16_t value) {
  bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
  bytes.push_back(static_cast<std::uint8_t>(value >> 8));
}

inline void put32(Bytes& bytes, std::uint32_t value) {
  put16(bytes, static_cast<std::uint16_t>(value & 0xFFFF));
  put16(bytes, static_cast<std::uint16_t>(value >> 16));
}

}  // namespace ctlemu
