#pragma once
// One request and its answer on a link: the frame goes out, the line's bytes
// go through the frame decoder until the answer to this request arrives or
// the time runs out. The same path serves the library and the fuzzer.
#include <cstdint>
#include <span>

#include "link/link_trace.h"
#include "wire/protocol.h"
#include "zrvclnk/answer_timing.h"
#include "zrvclnk/deadline.h"
#include "zrvclnk/event_pump.h"
#include "zrvclnk/link_error.h"
#include "zrvclnk/link_statistics.h"
#include "zrvclnk/traffic_log.h"
#include "zrvclnk/transport.h"

namespace zrvclnk {

// Request lengths the callers' frames may have.
inline constexpr std::size_t kMinRequest = wire::kMinPayload;
inline constexpr std::size_t kMaxRequest = wire::kMaxPayload;

struct ExchangeLink {
  Transport& transport;
  LineTiming timing;
  EventPump& pump;
  const TimeSource& time;
  LinkStatistics& statistics;
  TrafficLog& traffic;
  // What the link has learnt of its timing; each exchange adds to it.
  AnswerTiming& learnt;
  // Where every frame, noise byte and exchange's end is written; none: nowhere.
  linklib::TraceWriter* trace = nullptr;
};

// Sends `request` and waits for its answer (wire::isAnswerTo): the same
// network number and function, and the request's own area, object and
// offset. The answer must begin within the wait learnt for this kind of
// request, and be complete within the request's time on the wire, the
// response time and the largest answer's time on the wire. On success the
// answer is in `response` and its length in `answerLength`; otherwise
// `answerLength` is 0 and nothing past `response`'s size is ever written.
LinkError exchange(ExchangeLink& link, std::span<const std::uint8_t> request, std::span<std::uint8_t> response,
                   std::uint16_t& answerLength);

}  // namespace zrvclnk
