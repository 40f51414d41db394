// Any bytes on the line: the emulator never crashes, and every answer it sends
// is a frame of at most 1071 payload bytes.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "emulator/controller_content.h"
#include "emulator/line_session.h"
#include "wire/frame_codec.h"

namespace {

const ctlemu::ControllerContent& content() {
  static const ctlemu::ControllerContent shared = [] {
    ctlemu::Options options;
    options.journal.records = 50;
    options.flashSize = 4096;
    return ctlemu::loadContent(options);
  }();
  return shared;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ctlemu::Options options;
  options.netNumbers = {33, 34};
  options.faults.shortAnswerArea = 0x0B01;
  ctlemu::LineSession session(options, content(), [](std::string_view) {});

  // Requests are framed here so the fuzzer reaches the controllers, not only the decoder.
  const std::span<const std::uint8_t> input(data, size);
  const auto now = ctlemu::LineSession::Clock::now();
  if (size >= 2 && size <= wire::kMaxPayload) {
    session.received(wire::encodeFrame(input), now);
  }
  session.received(input, now);
  session.advance(now);

  wire::FrameDecoder answers([](std::span<const std::uint8_t> answer) {
    if (answer.size() > wire::kMaxPayload) std::abort();
  });
  const auto out = session.sendable(now);
  answers.feed(out);
  if (answers.drops().badChecksums != 0 || answers.drops().badHeaders != 0) std::abort();
  return 0;
}
