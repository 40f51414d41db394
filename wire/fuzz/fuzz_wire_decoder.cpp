// Any bytes, in any chunks, with silences anywhere: the decoder never crashes,
// never yields a payload outside the limits, and every payload it yields
// survives a trip through the encoder and back.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "wire/frame_codec.h"

namespace {

void roundTrip(std::span<const std::uint8_t> payload) {
  std::vector<std::uint8_t> again;
  wire::FrameDecoder decoder([&](std::span<const std::uint8_t> p) { again.assign(p.begin(), p.end()); });
  decoder.feed(wire::encodeFrame(payload));
  if (again.size() != payload.size() || !std::equal(again.begin(), again.end(), payload.begin())) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::span<const std::uint8_t> input(data, size);
  // The first byte picks the chunk size and where silences fall.
  const std::size_t chunk = (input[0] & 0x3F) + 1;
  const bool idleBetweenChunks = (input[0] & 0x40) != 0;
  const std::span<const std::uint8_t> line = input.subspan(1);

  wire::FrameDecoder decoder([](std::span<const std::uint8_t> payload) {
    if (payload.size() < wire::kMinPayload || payload.size() > wire::kMaxPayload) std::abort();
    roundTrip(payload);
  });
  for (std::size_t at = 0; at < line.size(); at += chunk) {
    decoder.feed(line.subspan(at, std::min(chunk, line.size() - at)));
    if (idleBetweenChunks) decoder.lineIdle();
  }
  decoder.lineIdle();
  if (decoder.inFrame()) std::abort();

  if (line.size() >= wire::kMinPayload && line.size() <= wire::kMaxPayload) roundTrip(line);
  return 0;
}
