// Any request, any bytes on the line: the emulator never crashes, every answer
// is 3 to 1071 bytes and carries the controller's number, and what goes on the
// line is whole frames.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "emulator/controller.h"
#include "emulator/controller_content.h"
#include "emulator/line_session.h"
#include "wire/frame_codec.h"
#include "wire/protocol.h"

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

void answerDirectly(std::span<const std::uint8_t> input) {
  if (input.size() < wire::kMinPayload) return;
  ctlemu::Bytes request(input.begin(), input.end());
  request[0] = 33;
  ctlemu::Controller controller(33, content());
  const ctlemu::Bytes answer = controller.answer(request, std::chrono::system_clock::now());
  if (answer.size() < wire::kErrorAnswerSize || answer.size() > wire::kMaxPayload || answer[0] != 33) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> input(data, size);
  answerDirectly(input);

  ctlemu::Options options;
  options.netNumbers = {33, 34};
  options.faults.shortAnswerArea = wire::AreaJournalData;
  ctlemu::LineSession session(options, content(), [](std::string_view) {});
  const auto now = ctlemu::LineSession::Clock::now();
  if (size >= wire::kMinPayload && size <= wire::kMaxPayload) session.received(wire::encodeFrame(input), now);
  session.received(input, now);
  session.advance(now);

  wire::FrameDecoder answers([](std::span<const std::uint8_t>) {});
  answers.feed(session.sendable(now));
  const wire::DropCounts& drops = answers.drops();
  if (drops.noiseBytes != 0 || drops.badHeaders != 0 || drops.badChecksums != 0 || answers.inFrame()) std::abort();
  return 0;
}
