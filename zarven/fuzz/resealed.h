#pragma once
// Fuzz inputs with their journal checksums made right, so that mutations reach
// the checks and the reading behind them.
#include <cstdint>
#include <span>
#include <vector>

#include "zarven/journal_format.h"
#include "zarven/journal_generator.h"

namespace zarven::fuzz {

// The input with the start's checksum and, when the declared header length
// lies within the input, the whole header's checksum recomputed. Needs at
// least the 84 bytes of a header start.
inline std::vector<uint8_t> resealed(const uint8_t* data, std::size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  const std::size_t declared = readU32(bytes.data() + layout::kHeaderLengthAt);
  if (declared >= layout::kStartSize + layout::kHeaderChecksumWidth && declared <= size) {
    sealHeader(std::span(bytes).first(declared));
  } else {
    writeU32(bytes.data() + layout::kStartChecksumAt, crc32(std::span(bytes).first(layout::kStartChecksumAt)));
  }
  return bytes;
}

}  // namespace zarven::fuzz
