/*
 * Turns deadlines into time left, and line settings into wait lengths. Time left is read afresh
 * from the deadline's own TimeSource, and derived deadlines keep that source, so cancelling the
 * clock reaches them too.
 */
#include "zrvclnk/deadline.h"

#include <algorithm>
#include <climits>

namespace zrvclnk {
namespace {

constexpr std::size_t kFrameGapCharacters = 10;
constexpr std::size_t kDrainCharacters = 4;
// A tty hands received bytes on within a millisecond or two, whatever the rate.
constexpr Duration kShortestDrain{2};

}  // namespace

const TimeSource& steadyTime() {
  static const SteadyTimeSource source;
  return source;
}

Clock::duration Deadline::remaining() const {
  const Clock::duration left = at_ - time_->now();
  return std::max(left, Clock::duration::zero());
}

int Deadline::remainingPollMs() const {
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(remaining()).count();
  // Clipped because poll() takes an int, and a value that wrapped negative would make it wait
  // without end.
  return static_cast<int>(std::min<long long>(ms, INT_MAX));
}

Deadline Deadline::slice(Duration slice) const { return Deadline(*time_, std::min(at_, time_->now() + slice)); }

Duration LineTiming::transmitTime(std::size_t bytes) const {
  // A rate of 0 counts as 1 baud, which keeps the division defined.
  const unsigned rate = std::max(baud, 1U);
  const auto bits = static_cast<unsigned long long>(bytes) * bitsPerCharacter;
  // Rounded up: a frame is on the wire until its last bit.
  return Duration(static_cast<Duration::rep>((bits * 1000ULL + rate - 1) / rate));
}

Deadline Deadline::notAfter(Clock::time_point when) const { return Deadline(*time_, std::min(at_, when)); }

Duration LineTiming::firstByteTime(std::size_t requestWireBytes) const {
  return transmitTime(requestWireBytes) + responseTimeout;
}

Duration LineTiming::exchangeTime(std::size_t requestWireBytes, std::size_t answerWireBytes) const {
  return firstByteTime(requestWireBytes) + transmitTime(answerWireBytes);
}

// At 9600 baud with 10-bit characters, ten take 11 ms and the default floor of 100 ms decides; at
// 300 baud they take 334 ms and decide themselves.
Duration LineTiming::frameGap() const { return std::max(gapFloor, transmitTime(kFrameGapCharacters)); }

Duration LineTiming::drainTime() const { return std::max(kShortestDrain, transmitTime(kDrainCharacters)); }

}  // namespace zrvclnk
