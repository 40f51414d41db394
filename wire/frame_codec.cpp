/*
 * Wraps payloads in checksummed frames and recovers them from a raw byte stream. Fed bytes go
 * through pending_, which drain() empties one byte at a time into step(), and step() builds a
 * single candidate frame in frame_. A candidate that fails its header or checksum test, or is cut
 * by silence, goes back to the queue without its start byte, so the search resumes one byte
 * further on.
 */
#include "wire/frame_codec.h"

#include <utility>

namespace wire {
namespace {

std::uint16_t lengthOf(std::uint8_t low, std::uint8_t high) { return static_cast<std::uint16_t>(low | (high << 8)); }

}  // namespace

std::uint16_t crc16(std::span<const std::uint8_t> bytes, std::uint16_t crc) {
  for (std::uint8_t byte : bytes) {
    crc = static_cast<std::uint16_t>(crc ^ (byte << 8));
    for (int bit = 0; bit < 8; ++bit) {
      crc = (crc & 0x8000) ? static_cast<std::uint16_t>((crc << 1) ^ 0x1021) : static_cast<std::uint16_t>(crc << 1);
    }
  }
  return crc;
}

// Length 4 has the bytes 04 and 00: xored they give 04, complemented FB.
std::uint8_t headerCheck(std::uint16_t length) { return static_cast<std::uint8_t>(~((length & 0xFF) ^ (length >> 8))); }

std::vector<std::uint8_t> encodeFrame(std::span<const std::uint8_t> payload) {
  if (payload.size() < kMinPayload || payload.size() > kMaxPayload) return {};
  const auto length = static_cast<std::uint16_t>(payload.size());
  std::vector<std::uint8_t> frame;
  frame.reserve(payload.size() + kFrameOverhead);
  frame.push_back(kStartByte);
  frame.push_back(static_cast<std::uint8_t>(length & 0xFF));
  frame.push_back(static_cast<std::uint8_t>(length >> 8));
  frame.push_back(headerCheck(length));
  frame.insert(frame.end(), payload.begin(), payload.end());
  // The sum skips the start byte but covers the length and header check; step() must take the same
  // range.
  const std::uint16_t crc = crc16(std::span(frame).subspan(1));
  frame.push_back(static_cast<std::uint8_t>(crc & 0xFF));
  frame.push_back(static_cast<std::uint8_t>(crc >> 8));
  return frame;
}

FrameDecoder::FrameDecoder(PayloadSink sink, DropSink dropped) : sink_(std::move(sink)), dropped_(std::move(dropped)) {
  frame_.reserve(kMaxFrame);
}

void FrameDecoder::drop(DropKind kind, std::span<const std::uint8_t> bytes) const {
  if (dropped_) dropped_(kind, bytes);
}

void FrameDecoder::feed(std::span<const std::uint8_t> bytes) {
  for (std::uint8_t byte : bytes) feed(byte);
}

void FrameDecoder::feed(std::uint8_t byte) {
  pending_.push_back(byte);
  drain();
}

void FrameDecoder::lineIdle() {
  // Each pass discards at least one start byte, so the loop ends even when the searched bytes form
  // another partial frame.
  while (!frame_.empty()) {
    ++drops_.cutFrames;
    drop(DropKind::CutFrame, frame_);
    rescan();
    drain();
  }
}

void FrameDecoder::reset() {
  frame_.clear();
  pending_.clear();
  drops_ = {};
}

void FrameDecoder::drain() {
  while (!pending_.empty()) {
    const std::uint8_t byte = pending_.front();
    pending_.pop_front();
    step(byte);
  }
}

std::size_t FrameDecoder::expectedFrameSize() const { return lengthOf(frame_[1], frame_[2]) + kFrameOverhead; }

void FrameDecoder::step(std::uint8_t byte) {
  if (frame_.empty()) {
    if (byte == kStartByte) {
      frame_.push_back(byte);
    } else {
      ++drops_.noiseBytes;
      drop(DropKind::Noise, std::span(&byte, 1));
    }
    return;
  }
  frame_.push_back(byte);
  if (frame_.size() == kHeaderSize) {
    const std::uint16_t length = lengthOf(frame_[1], frame_[2]);
    // A5 13 37 A5 fails, as its check would have to be DB. Refusing a bad length here also keeps
    // frame_ within the reserved kMaxFrame.
    if (length < kMinPayload || length > kMaxPayload || frame_[3] != headerCheck(length)) {
      ++drops_.badHeaders;
      drop(DropKind::BadHeader, frame_);
      rescan();
    }
    return;
  }
  // The header size is tested first because expectedFrameSize() reads bytes 1 and 2.
  if (frame_.size() < kHeaderSize || frame_.size() < expectedFrameSize()) return;

  const std::span<const std::uint8_t> frame(frame_);
  const std::size_t payloadSize = frame.size() - kFrameOverhead;
  const std::uint16_t received = lengthOf(frame[frame.size() - 2], frame[frame.size() - 1]);
  if (crc16(frame.subspan(1, kHeaderSize - 1 + payloadSize)) != received) {
    ++drops_.badChecksums;
    drop(DropKind::BadChecksum, frame_);
    rescan();
    return;
  }
  // The sink gets a view into frame_, valid only until it returns.
  sink_(frame.subspan(kHeaderSize, payloadSize));
  frame_.clear();
}

void FrameDecoder::rescan() {
  // These bytes arrived before those still waiting, so they go in front of them.
  pending_.insert(pending_.begin(), frame_.begin() + 1, frame_.end());
  frame_.clear();
}

}  // namespace wire
