// Any bytes from the line, as the answer to a request, through the same
// receive path the library uses: the result is a code, the answer never
// passes the caller's buffer (allocated to its exact size, so the sanitizer
// sees any overrun). An answer the library takes then meets the programs'
// check against the request; when it passes, its count and data lie within
// it and are no more than were asked for.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "wire/payloads.h"
#include "zrvclnk/fuzz/golden_requests.h"
#include "zrvclnk/request_exchange.h"
#include "zrvclnk/tests/scripted_line.h"

using namespace std::chrono_literals;

namespace {

// What a program reads of an answer that passed the check, each read looked
// at before it is made.
void readCheckedAnswer(std::span<const std::uint8_t> request, std::span<const std::uint8_t> answer) {
  const auto code = static_cast<wire::FunctionCode>(request[wire::kFunctionOffset]);
  if (code == wire::FunctionCode::AreaSize) {
    if (answer.size() < wire::kCountOffset + 4) std::abort();
    static_cast<void>(wire::answerAreaSize(answer));
    return;
  }
  if (answer.size() < wire::kCountOffset + 2) std::abort();
  const std::uint16_t count = wire::answerCount(answer);
  if (code == wire::FunctionCode::ObjectWrite) return;
  if (request.size() < wire::kCountOffset + 2 || count > wire::get16(request, wire::kCountOffset)) std::abort();
  const std::size_t dataOffset =
      code == wire::FunctionCode::AreaPortion ? wire::kPortionDataOffset : wire::kObjectDataOffset;
  if (dataOffset + count > answer.size()) std::abort();
  const auto data = code == wire::FunctionCode::AreaPortion ? wire::answerPortionData(answer)
                                                            : wire::answerObjectData(answer);
  if (data.size() != count || data.data() != answer.data() + dataOffset) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::vector<wire::Bytes> requests = zrvclnk::fuzzing::goldenRequests();
  if (size < 3) return 0;
  // Byte 0 picks the caller's capacity, byte 1 how the line cuts the bytes
  // into reads and whether it pauses longer than a frame gap between them,
  // byte 2 the request the line answers.
  const std::size_t capacity = std::min<std::size_t>(data[0] * 5U, wire::kMaxPayload);
  const std::size_t chunk = 1 + data[1] % 64U;
  const long pause = (data[1] & 0x80) != 0 ? 150 : 1;
  const wire::Bytes& request = requests[data[2] % requests.size()];
  const std::span<const std::uint8_t> line(data + 3, size - 3);

  zrvclnk::testing::FakeTime time;
  zrvclnk::testing::ScriptedLine transport(time);
  std::vector<zrvclnk::testing::ScriptedLine::Arrival> arrivals;
  for (std::size_t at = 0; at < line.size(); at += chunk) {
    const auto piece = line.subspan(at, std::min(chunk, line.size() - at));
    arrivals.push_back({zrvclnk::Duration(pause * static_cast<long>(at / chunk)), {piece.begin(), piece.end()}});
  }
  transport.answerWith(std::move(arrivals));

  zrvclnk::NoEventPump pump;
  zrvclnk::LinkStatistics statistics;
  zrvclnk::TrafficLog traffic;
  zrvclnk::AnswerTiming learnt;
  zrvclnk::ExchangeLink link{transport, zrvclnk::LineTiming{}, pump, time, statistics, traffic, learnt};
  const auto response = std::make_unique<std::uint8_t[]>(capacity);
  std::uint16_t length = 0xFFFF;
  const zrvclnk::LinkError result = zrvclnk::exchange(link, request, std::span(response.get(), capacity), length);
  if (result == zrvclnk::LinkError::None ? length > capacity || length < wire::kMinPayload : length != 0) std::abort();
  if (zrvclnk::toCode(result) > 0) std::abort();
  if (result != zrvclnk::LinkError::None) return 0;

  const std::span<const std::uint8_t> answer(response.get(), length);
  if (wire::checkAnswer(request, answer) == wire::AnswerFault::None) readCheckedAnswer(request, answer);
  return 0;
}
