// Any request, any bytes on the line: the emulator never crashes, every answer
// is an error answer or one that passes the programs' own check of the answer
// to that request, at most wire::kMaxPayload bytes and under the controller's
// number, and what goes on the line is whole frames.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "emulator/controller.h"
#include "emulator/controller_content.h"
#include "emulator/line_session.h"
#include "wire/bytes.h"
#include "wire/frame_codec.h"
#include "wire/payloads.h"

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
  wire::Bytes request(input.begin(), input.end());
  request[wire::kNetworkOffset] = 33;
  ctlemu::Controller controller(33, content());
  const wire::Bytes answer = controller.answer(request, std::chrono::system_clock::now());
  if (answer.size() < wire::kErrorAnswerSize || answer.size() > wire::kMaxPayload ||
      answer[wire::kNetworkOffset] != 33) {
    std::abort();
  }
  const wire::AnswerFault fault = wire::checkAnswer(request, answer);
  if (fault != wire::AnswerFault::None && fault != wire::AnswerFault::ErrorAnswer) std::abort();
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
