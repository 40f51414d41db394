#pragma once
// The requests fuzz_link_answer puts to the line before the line's bytes come
// back as the answer: the golden requests, one picked by a byte of the input.
#include <cstdint>
#include <string_view>
#include <vector>

#include "wire/bytes.h"
#include "wire/golden_frames.h"
#include "wire/hex.h"

namespace zrvclnk::fuzzing {

inline bool isGoldenRequest(std::string_view name) { return name.ends_with("-request"); }

inline std::vector<wire::Bytes> goldenRequests() {
  std::vector<wire::Bytes> requests;
  for (const auto& frame : wire::kGoldenFrames) {
    if (isGoldenRequest(frame.name)) requests.push_back(wire::fromHex(frame.payload).value());
  }
  return requests;
}

// The index among goldenRequests() of the request that the golden frame
// `name` answers; 0 for a frame that answers none of them.
inline std::uint8_t goldenRequestFor(std::string_view name) {
  const std::string_view kind = name.substr(0, name.rfind('-'));
  std::uint8_t index = 0;
  for (const auto& frame : wire::kGoldenFrames) {
    if (!isGoldenRequest(frame.name)) continue;
    if (frame.name.substr(0, frame.name.rfind('-')) == kind) return index;
    ++index;
  }
  return 0;
}

}  // namespace zrvclnk::fuzzing
