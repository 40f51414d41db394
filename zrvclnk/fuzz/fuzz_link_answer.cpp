// Any bytes from the line, as the answer to a request, through the same
// receive path the library uses: the result is a code, the answer never
// passes the caller's buffer (allocated to its exact size, so the sanitizer
// sees any overrun).
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "zrvclnk/request_exchange.h"
#include "zrvclnk/tests/scripted_line.h"

using namespace std::chrono_literals;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  // Byte 0 picks the caller's capacity, byte 1 how the line cuts the bytes
  // into reads and whether it pauses longer than a frame gap between them.
  const std::size_t capacity = std::min<std::size_t>(data[0] * 5U, 1071);
  const std::size_t chunk = 1 + data[1] % 64U;
  const long pause = (data[1] & 0x80) != 0 ? 150 : 1;
  const std::span<const std::uint8_t> line(data + 2, size - 2);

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
  zrvclnk::ExchangeLink link{transport, zrvclnk::LineTiming{}, pump, time, statistics, traffic};
  const std::uint8_t request[] = {0x21, 0x03, 0x01, 0x0B, 0x10, 0x00, 0x45, 0x23, 0x01, 0x00};
  const auto response = std::make_unique<std::uint8_t[]>(capacity);
  std::uint16_t length = 0xFFFF;
  const zrvclnk::LinkError result = zrvclnk::exchange(link, request, std::span(response.get(), capacity), length);
  if (result == zrvclnk::LinkError::None ? length > capacity || length < 2 : length != 0) std::abort();
  if (zrvclnk::toCode(result) > 0) std::abort();
  return 0;
}
