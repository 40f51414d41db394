#pragma once
// What a link learns of its own timing from the answers it gets: how soon the
// controller begins to answer each kind of request, and how long the bytes of
// an answer pause on their way here. The waits follow these measurements as
// TCP's retransmission timer follows the round trip (RFC 6298): a smoothed
// mean plus four mean deviations, doubled after each time-out, never above
// what the settings allow, and no measurement from an exchange whose answer
// may have been a late one to the request before (Karn's rule). A damaged
// request or a damaged answer head leaves the line silent; that silence then
// costs about a turnaround, not the whole response time.
#include <cstdint>
#include <map>
#include <optional>
#include <span>

#include "zrvclnk/deadline.h"
#include "zrvclnk/link_error.h"

namespace zrvclnk {

// Beyond the measured spread, the least a wait allows: the OS's late wake-up
// on a busy machine, and a USB adapter holding bytes up to its 16 ms latency
// timer.
inline constexpr Duration kLearntWaitMargin{20};

// One measured time and the wait it calls for.
class LearntWait {
 public:
  void sample(Clock::duration measured);
  // The wait ran out: the next one is twice as long, until a measurement
  // comes. Several in a row and the measurements so far count as stale: the
  // next one starts them afresh.
  void backOff() { ++backOffs_; }
  bool measured() const { return measured_; }
  // Measurements since the last fresh start.
  int samples() const { return samples_; }
  Clock::duration mean() const { return mean_; }
  // The smoothed mean plus four mean deviations, and at least the margin, or
  // a quarter of the mean when that is more (a slow answer varies with what
  // delays it); doubled for each back-off; never above `ceiling`, which is
  // also the wait while nothing is measured.
  Clock::duration wait(Clock::duration ceiling) const;

 private:
  Clock::duration mean_{};
  Clock::duration deviation_{};
  bool measured_ = false;
  int samples_ = 0;
  int backOffs_ = 0;
};

// How one exchange went, as far as its timing tells.
struct ExchangeTiming {
  LinkError result = LinkError::None;
  // Only for an answer that came clean (no noise, no other frame, nothing
  // dropped before or in it): from the start of sending the request to the
  // answer's first byte, and, when it came in more than one piece, the
  // longest pause between its bytes.
  std::optional<Clock::duration> firstByte;
  std::optional<Clock::duration> longestGap;
  // No answer began within the wait: silence, or only bytes that began no
  // frame (the tail of a late answer, noise).
  bool answerLate = false;
  // A frame was given up mid-way when the line fell silent.
  bool frameCut = false;
};

class AnswerTiming {
 public:
  // How long after the request begins to go out its answer must have begun:
  // learnt for this kind of request (its function and area or object), at
  // most `ceiling` (the request on the wire and the response time).
  Clock::duration answerWait(std::span<const std::uint8_t> request, Clock::duration ceiling) const;
  // Silence that ends a frame in progress: learnt from the pauses inside
  // answers, at least ten characters, at most the link's own gap, which is
  // also the gap until several answers have come in pieces: a short answer
  // in one piece tells nothing of how a long one may be held back.
  Clock::duration frameGap(const LineTiming& line) const;

  void exchangeEnded(std::span<const std::uint8_t> request, const ExchangeTiming& exchange);

  // The mean of the measured answer starts for this kind, if any.
  std::optional<Clock::duration> measuredFirstByte(std::span<const std::uint8_t> request) const;

 private:
  static std::uint32_t kindOf(std::span<const std::uint8_t> request);

  std::map<std::uint32_t, LearntWait> answerStarts_;
  LearntWait gaps_;
  // The last exchange failed: its answer may still come, and pass for the next one's.
  bool afterFailure_ = false;
};

}  // namespace zrvclnk
