#pragma once
// How far the controller's clock is off this computer's, better than the
// whole second it shows: the moment its second changes is timed. Each read
// brackets the controller's time between the moments the request left and the
// answer came; the second it shows then bounds the offset, and reads aimed at
// the expected change of the second narrow the bounds to about a round trip.
//
// The controller's clock runs the local time of its site, so the offset is
// taken against this computer's local time (as the PC's clock is set from it).
#include <QDateTime>
#include <chrono>
#include <cstdint>
#include <optional>

#include "ctlaccess/core/outcome.h"
#include "ctlaccess/core/program_state.h"
#include "wire/objects.h"

namespace ctlaccess {

// Seconds on a local civil time line: seconds since 1970-01-01 00:00 of the
// local calendar, counted as if it had no time zone; a fraction where known.
using CivilSeconds = double;

// One read of the clock: the computer's local time when the request left and
// when the answer came, and the whole second the controller showed (nothing
// when the read failed or showed no real date).
struct ClockRead {
  CivilSeconds sentAt = 0;
  CivilSeconds answeredAt = 0;
  std::optional<int64_t> shown;
};

struct ClockOffset {
  double offset = 0;       // seconds the controller is ahead (negative: behind)
  double uncertainty = 0;  // the true offset is within offset ± uncertainty
  int reads = 0;           // reads that answered
  int failedReads = 0;
  // The local time the bounds were taken at: between the reads that set
  // them. A clock that drifts fast has moved on since the first read.
  CivilSeconds at = 0;
  // The same moment in UTC, as the measurement on this computer's clock gives it.
  QDateTime atUtc;
};

// The estimate from reads given one by one, and when to send the next read.
class ClockOffsetEstimator {
 public:
  struct Limits {
    double span = 2.0;   // seconds from the first read's start to the last one's answer
    int maxReads = 16;
    double goal = 0.0;   // an uncertainty good enough to stop at; 0: half the shortest round trip
  };
  ClockOffsetEstimator() : ClockOffsetEstimator(Limits{}) {}
  explicit ClockOffsetEstimator(Limits limits) : limits_(limits) {}

  void add(const ClockRead& read);
  // The local time at which to send the next read, so that it meets the
  // expected change of the controller's second; nothing when measuring is
  // done: the goal reached, the reads or the span spent.
  std::optional<CivilSeconds> nextReadAt(CivilSeconds now) const;
  // Nothing until a read answered.
  std::optional<ClockOffset> result() const;

 private:
  Limits limits_;
  std::optional<CivilSeconds> start_;
  std::optional<double> shortestRoundTrip_;  // of the reads that answered
  std::optional<double> shortestAttempt_;    // of every read, those that failed too
  // The offset lies in (low_, high_]: the reads that set them ended at
  // lowAt_ and began at highAt_.
  double low_ = 0;
  double high_ = 0;
  CivilSeconds lowAt_ = 0;
  CivilSeconds highAt_ = 0;
  int reads_ = 0;
  int failed_ = 0;
};

// The controller's date and time as civil seconds; nothing for a date or time
// that does not exist.
std::optional<int64_t> CivilSecondsOf(const wire::ControllerDateTime& value);
// A local date and time of this computer as civil seconds, with the fraction.
CivilSeconds CivilSecondsOf(const QDateTime& local);

// The computer's clock as the measurement meets it; tests give their own.
class LocalClock {
 public:
  virtual ~LocalClock() = default;
  virtual CivilSeconds now() = 0;
  virtual void waitUntil(CivilSeconds moment) = 0;
};
// The system's clock and a plain sleep.
LocalClock& SystemLocalClock();

// Reads the controller's clock a few times over at most two seconds and gives
// its offset with the uncertainty. The first read reports its failure as the
// clock read does; a later read that fails is left out.
Outcome<ClockOffset> MeasureClockOffset(ProgramState& state, LocalClock& clock = SystemLocalClock());

}  // namespace ctlaccess
