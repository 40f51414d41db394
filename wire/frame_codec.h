#pragma once
// Framing of request and answer payloads on a serial line (docs/wire-protocol.md):
//   A5 | length low | length high | header check | payload | CRC low | CRC high
// The encoder builds a frame; the decoder is fed line bytes in any chunks and
// hands out each complete, intact payload. Neither does any I/O.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <span>
#include <vector>

#include "wire/protocol.h"

namespace wire {

inline constexpr std::uint8_t kStartByte = 0xA5;
inline constexpr std::size_t kHeaderSize = 4;
inline constexpr std::size_t kChecksumSize = 2;
inline constexpr std::size_t kFrameOverhead = kHeaderSize + kChecksumSize;
inline constexpr std::size_t kMaxFrame = kMaxPayload + kFrameOverhead;

// CRC-16/IBM-3740: polynomial 0x1021, init 0xFFFF, no reflection, xorout 0;
// "123456789" gives 0x29B1. Pass a previous result as crc to continue a run.
std::uint16_t crc16(std::span<const std::uint8_t> bytes, std::uint16_t crc = 0xFFFF);

// The header check byte that guards a length: the complement of its two bytes xored.
std::uint8_t headerCheck(std::uint16_t length);

// The line bytes of one frame; empty when the payload's size is outside
// kMinPayload..kMaxPayload.
std::vector<std::uint8_t> encodeFrame(std::span<const std::uint8_t> payload);

// What the decoder threw away, per reason.
struct DropCounts {
  // Bytes passed over while looking for a start byte: line noise, modem text,
  // and the bytes of damaged frames. A high count with few good frames means a
  // peer at another baud rate or framing, or one that speaks another protocol.
  std::uint64_t noiseBytes = 0;
  // Start bytes whose header held a length out of range or a wrong header
  // check. Usually start bytes hidden in noise; a high count means heavy noise.
  std::uint64_t badHeaders = 0;
  // Frames whose header was sound but whose checksum did not match: bytes
  // corrupted or lost inside frames. A high count points at the line itself
  // (cabling, grounding, a rate just off the peer's, an overrunning receiver).
  std::uint64_t badChecksums = 0;
  // Partial frames given up because the line fell silent before they were
  // complete: the peer stalled mid-frame, or the line was cut.
  std::uint64_t cutFrames = 0;
};

// What the decoder passed over, as DropCounts counts it.
enum class DropKind { Noise, BadHeader, BadChecksum, CutFrame };

class FrameDecoder {
 public:
  // Receives each intact payload; it must not call back into the decoder.
  using PayloadSink = std::function<void(std::span<const std::uint8_t> payload)>;
  // Hears each byte passed over (Noise, one at a time) and each frame given
  // up (its bytes from the start byte); the bytes of a frame given up are
  // searched again after it, so they may be heard once more. For a trace.
  using DropSink = std::function<void(DropKind kind, std::span<const std::uint8_t> bytes)>;

  explicit FrameDecoder(PayloadSink sink, DropSink dropped = {});

  void feed(std::span<const std::uint8_t> bytes);
  void feed(std::uint8_t byte);

  // The line has been silent longer than a frame may pause: the frame in
  // progress will never complete. Its bytes after the start byte are searched
  // again, so a good frame that a false start byte swallowed is still found.
  void lineIdle();

  // Back to the state of a new decoder: partial frame and counts cleared.
  void reset();

  // True while a frame has started and is not complete.
  bool inFrame() const { return !frame_.empty(); }
  const DropCounts& drops() const { return drops_; }

 private:
  void drain();
  void step(std::uint8_t byte);
  // Gives up the current candidate frame and searches its bytes after the
  // start byte again.
  void rescan();
  std::size_t expectedFrameSize() const;

  void drop(DropKind kind, std::span<const std::uint8_t> bytes) const;

  PayloadSink sink_;
  DropSink dropped_;
  std::vector<std::uint8_t> frame_;
  std::deque<std::uint8_t> pending_;
  DropCounts drops_;
};

}  // namespace wire
