/*
 * Holds the checksum and the header checks that decide whether a journal can be read.
 * checkWholeHeader first runs checkHeaderStart, whose accepted figures give the bounds for
 * everything read after it. Each check returns the first error it meets, so the order of the tests
 * decides which code a caller sees.
 */
#include "zarven/journal_format.h"

#include <algorithm>

#include "zarven/zarven.h"

namespace zarven {
namespace {

// Each entry is one byte value put through eight shifts, lowest bit first: 0x80 shifts down to 1
// in seven steps, and the eighth gives 0xEDB88320.
constexpr std::array<uint32_t, 256> makeCrcTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}
constexpr auto kCrcTable = makeCrcTable();

}  // namespace

// Any byte may be cast, as the enum has a fixed underlying type; an unlisted one falls through to
// 0.
std::size_t valueWidth(uint8_t type) {
  switch (static_cast<VariableType>(type)) {
    case VariableType::Int16:
    case VariableType::UInt16: return 2;
    case VariableType::Int32:
    case VariableType::UInt32:
    case VariableType::Float32: return 4;
  }
  return 0;
}

uint32_t crc32(std::span<const uint8_t> bytes) {
  uint32_t c = 0xFFFFFFFFu;
  for (uint8_t b : bytes) c = kCrcTable[(c ^ b) & 0xFFu] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

int32_t checkHeaderStart(std::span<const uint8_t> bytes, HeaderStart& start) {
  if (bytes.empty()) return ZJ_ERR_NO_HEADER;
  if (bytes.size() < layout::kStartSize) return ZJ_ERR_TOO_SHORT;
  const uint8_t* h = bytes.data();
  if (!std::equal(layout::kSignature.begin(), layout::kSignature.end(), h + layout::kSignatureAt)) {
    return ZJ_ERR_SIGNATURE;
  }
  // The version comes before the checksum: a later version may protect its start differently.
  if (readU16(h + layout::kVersionAt) != layout::kFormatVersion) return ZJ_ERR_VERSION;
  // The checksum covers the 80 bytes in front of it, not itself.
  if (crc32(bytes.first(layout::kStartChecksumAt)) != readU32(h + layout::kStartChecksumAt)) {
    return ZJ_ERR_START_DAMAGED;
  }
  start.variableCount = readU16(h + layout::kVariableCountAt);
  start.headerLength = readU32(h + layout::kHeaderLengthAt);
  start.dataLength = readU32(h + layout::kDataLengthAt);
  start.recordSize = readU16(h + layout::kRecordSizeAt);
  start.recordCount = readU16(h + layout::kRecordCountAt);
  // Cross-checks the figures before anyone uses them as sizes. The cast makes the product unsigned
  // 32-bit, where even 65535 * 65535 fits; plain uint16_t operands would be promoted to int and
  // could overflow. On a mismatch `start` already holds the refused figures.
  if (start.headerLength != layout::headerLength(start.variableCount) ||
      start.recordSize < layout::kRecordTimeSize ||
      start.dataLength != uint32_t{start.recordSize} * start.recordCount) {
    return ZJ_ERR_SIZES;
  }
  return ZJ_OK;
}

int32_t checkWholeHeader(std::span<const uint8_t> bytes, HeaderStart& start) {
  if (const int32_t code = checkHeaderStart(bytes, start); code != ZJ_OK) return code;
  if (bytes.size() < start.headerLength) return ZJ_ERR_TRUNCATED;
  const auto header = bytes.first(start.headerLength);
  // Cannot wrap: an accepted header length is at least 256.
  const std::size_t checksumAt = header.size() - layout::kHeaderChecksumWidth;
  if (crc32(header.first(checksumAt)) != readU32(header.data() + checksumAt)) {
    return ZJ_ERR_HEADER_DAMAGED;
  }
  std::size_t valuesWidth = 0;
  for (std::size_t i = 0; i < start.variableCount; ++i) {
    // In bounds because the header length was matched to the variable count; the second
    // descriptor's type lies at 252 + 36 + 2 = 290.
    const uint8_t type = header[layout::kDescriptorsAt + i * layout::kDescriptorSize + layout::kDescriptorTypeAt];
    const std::size_t width = valueWidth(type);
    if (width == 0) return ZJ_ERR_VARIABLE_TYPE;
    valuesWidth += width;
  }
  // A record may be larger than its contents but not smaller: an Int16 and a Float32 need 9 + 2 +
  // 4 = 15 bytes, so a size of 16 passes and 14 does not.
  if (layout::kRecordTimeSize + valuesWidth > start.recordSize) return ZJ_ERR_SIZES;
  return ZJ_OK;
}

}  // namespace zarven
