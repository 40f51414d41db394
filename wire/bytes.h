#pragma once
// Little-endian fields, the byte order of every payload and object of the
// protocol. The one place where such fields are read and written by hand.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace wire {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint16_t get16(const std::uint8_t* at) {
  return static_cast<std::uint16_t>(at[0] | (at[1] << 8));
}
constexpr std::uint32_t get32(const std::uint8_t* at) {
  return std::uint32_t{get16(at)} | (std::uint32_t{get16(at + 2)} << 16);
}
constexpr void put16(std::uint8_t* at, std::uint16_t value) {
  at[0] = static_cast<std::uint8_t>(value & 0xFF);
  at[1] = static_cast<std::uint8_t>(value >> 8);
}
constexpr void put32(std::uint8_t* at, std::uint32_t value) {
  put16(at, static_cast<std::uint16_t>(value & 0xFFFF));
  put16(at + 2, static_cast<std::uint16_t>(value >> 16));
}
inline float getFloat(const std::uint8_t* at) { return std::bit_cast<float>(get32(at)); }
inline void putFloat(std::uint8_t* at, float value) { put32(at, std::bit_cast<std::uint32_t>(value)); }

// The same at an offset into a run of bytes; the field must lie within it.
inline std::uint16_t get16(std::span<const std::uint8_t> bytes, std::size_t at) {
  return get16(bytes.subspan(at, 2).data());
}
inline std::uint32_t get32(std::span<const std::uint8_t> bytes, std::size_t at) {
  return get32(bytes.subspan(at, 4).data());
}
inline void put16(std::span<std::uint8_t> bytes, std::size_t at, std::uint16_t value) {
  put16(bytes.subspan(at, 2).data(), value);
}
inline void put32(std::span<std::uint8_t> bytes, std::size_t at, std::uint32_t value) {
  put32(bytes.subspan(at, 4).data(), value);
}

inline void append16(Bytes& bytes, std::uint16_t value) {
  bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
  bytes.push_back(static_cast<std::uint8_t>(value >> 8));
}
inline void append32(Bytes& bytes, std::uint32_t value) {
  append16(bytes, static_cast<std::uint16_t>(value & 0xFFFF));
  append16(bytes, static_cast<std::uint16_t>(value >> 16));
}
inline void appendFloat(Bytes& bytes, float value) { append32(bytes, std::bit_cast<std::uint32_t>(value)); }

}  // namespace wire
