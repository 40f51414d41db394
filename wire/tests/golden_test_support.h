#pragma once
// What the wire tests share for reading the golden frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "wire/golden_frames.h"
#include "wire/hex.h"

namespace wire {

// Shown by name in failure messages instead of as raw memory.
inline void PrintTo(const GoldenFrame& frame, std::ostream* out) { *out << frame.name; }

}  // namespace wire

namespace wire_test {

using Bytes = std::vector<std::uint8_t>;

inline Bytes bytes(std::string_view hex) { return wire::fromHex(hex).value(); }

inline std::string goldenName(const ::testing::TestParamInfo<wire::GoldenFrame>& info) {
  std::string name(info.param.name);
  std::replace(name.begin(), name.end(), '-', '_');
  return name;
}

}  // namespace wire_test
