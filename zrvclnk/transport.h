#pragma once
// One link to a controller: a serial device, a serial device server over TCP,
// or a modem connection on top of either. Every wait ends at a deadline.
#include <cstddef>
#include <cstdint>
#include <span>

#include "zrvclnk/deadline.h"
#include "zrvclnk/link_error.h"

namespace zrvclnk {

struct ReadResult {
  LinkError error = LinkError::None;
  std::size_t count = 0;  // 0 with no error: the deadline passed first
};

class Transport {
 public:
  virtual ~Transport() = default;

  virtual LinkError open(const Deadline& deadline) = 0;
  // Harmless when closed.
  virtual void close() = 0;
  virtual LinkError writeAll(std::span<const std::uint8_t> bytes, const Deadline& deadline) = 0;
  // Waits for at least one byte until the deadline, then takes what is there.
  virtual ReadResult readSome(std::span<std::uint8_t> buffer, const Deadline& deadline) = 0;
  // Drops what arrived unasked, so a late answer cannot pass for the next one.
  virtual void flushInput() = 0;
  // Open, and the line not cut.
  virtual bool isConnected() const = 0;
  // The shortest silence that surely ends a frame on this link: bytes that
  // travel in bursts (USB, a network, a modem) may pause this long mid-frame.
  virtual Duration frameGapFloor() const { return kBurstyLinkGapFloor; }
};

}  // namespace zrvclnk
