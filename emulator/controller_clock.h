#pragma once
// A controller's real-time clock, object wire::ObjDateTime. It runs from the
// PC's local time, shifted by the last time set; on request it starts off by
// a given offset and runs fast (or slow) by a given rate, as a real
// controller's clock does.
#include <chrono>

#include "wire/objects.h"

namespace ctlemu {

// How the clock strays from the PC's: `offset` ahead at start (negative:
// behind), and `rate` seconds gained per second (1e-6 is 1 ppm; negative: slow).
struct ClockSetup {
  std::chrono::duration<double> offset{0};
  double rate = 0;
};

class ControllerClock {
 public:
  using TimePoint = std::chrono::system_clock::time_point;

  explicit ControllerClock(ClockSetup setup = {}, TimePoint start = std::chrono::system_clock::now());

  wire::ControllerDateTime read(TimePoint now) const;
  // False, and the clock unchanged, for a date or time that does not exist or
  // a year outside 1970..2099. The weekday is not looked at: the clock
  // computes it. The rate goes on from the time set.
  bool set(const wire::ControllerDateTime& value, TimePoint now);

 private:
  double rate_;
  TimePoint anchor_;  // the PC's time at start or at the last set
  // How far the clock was ahead of the PC's local time at `anchor_`.
  std::chrono::duration<double> shift_;
};

}  // namespace ctlemu
