#pragma once
// Every wait of the library runs against a deadline: the time left is
// computed here and nowhere else, from a clock that tests replace.
#include <chrono>

namespace zrvclnk {

using Clock = std::chrono::steady_clock;
using Duration = std::chrono::milliseconds;

class TimeSource {
 public:
  virtual ~TimeSource() = default;
  virtual Clock::time_point now() const = 0;
  // Whether the waits against this time were given up (CancellableTime).
  virtual bool cancelled() const { return false; }
};

class SteadyTimeSource final : public TimeSource {
 public:
  Clock::time_point now() const override { return Clock::now(); }
};

// The process's real clock.
const TimeSource& steadyTime();

// A clock whose waits can be given up from a call the host makes while one
// runs (the host's stop while a line opens): once cancelled, it runs far
// ahead, so every deadline taken before expires at once and each wait ends
// at its next slice. Deadlines taken after run their time again, for what
// must still be said on the line (a modem's dialling aborted).
class CancellableTime final : public TimeSource {
 public:
  explicit CancellableTime(const TimeSource& base) : base_(&base) {}
  Clock::time_point now() const override { return cancelled_ ? base_->now() + kFarAhead : base_->now(); }
  bool cancelled() const override { return cancelled_; }
  void cancel() { cancelled_ = true; }
  void restart() { cancelled_ = false; }

 private:
  static constexpr std::chrono::hours kFarAhead{24 * 365};
  const TimeSource* base_;
  bool cancelled_ = false;
};

class Deadline {
 public:
  Deadline(const TimeSource& time, Duration fromNow) : time_(&time), at_(time.now() + fromNow) {}
  static Deadline at(const TimeSource& time, Clock::time_point when) { return Deadline(time, when); }

  // Time left, never negative.
  Clock::duration remaining() const;
  // Time left in whole milliseconds rounded up, for poll(): a wait of 0 ms
  // while time is left would spin.
  int remainingPollMs() const;
  bool expired() const { return remaining() == Clock::duration::zero(); }

  // The earlier of this deadline and `slice` from now: a wait cut into slices
  // so the host's window can repaint between them.
  Deadline slice(Duration slice) const;
  // The earlier of this deadline and `when`.
  Deadline notAfter(Clock::time_point when) const;
  Clock::time_point when() const { return at_; }

  const TimeSource& time() const { return *time_; }

 private:
  Deadline(const TimeSource& time, Clock::time_point at) : time_(&time), at_(at) {}
  const TimeSource* time_;
  Clock::time_point at_;
};

// The shortest frame gap of a link whose bytes may come in bursts (a USB
// adapter, a device server, a modem, a pseudo-terminal with anything behind it).
inline constexpr Duration kBurstyLinkGapFloor{100};

// How long an exchange may take on a line: the request on the wire, the
// controller's response time, then the answer on the wire.
struct LineTiming {
  unsigned baud = 9600;
  unsigned bitsPerCharacter = 10;  // start + data + parity + stop bits
  Duration responseTimeout{1000};
  // The shortest frame gap on this link: how long its bytes may be held back
  // on their way here, or the user's setting for a line that needs more.
  Duration gapFloor = kBurstyLinkGapFloor;

  Duration transmitTime(std::size_t bytes) const;
  // Until the answer must have begun: the request on the wire, then the
  // controller's response time.
  Duration firstByteTime(std::size_t requestWireBytes) const;
  // Until the answer must be complete: the largest answer the caller can take
  // on the wire as well.
  Duration exchangeTime(std::size_t requestWireBytes, std::size_t answerWireBytes) const;
  // Silence that ends a frame in progress: ten characters, at least gapFloor.
  Duration frameGap() const;
  // Silence after an answer that came whole but failed its check, before it is
  // reported: a few characters, for stray bytes of the same answer.
  Duration drainTime() const;
};

}  // namespace zrvclnk
