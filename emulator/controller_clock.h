#pragma once
// A controller's real-time clock, object wire::ObjDateTime. It runs from the
// PC's local time, shifted by the last time set.
#include <chrono>

#include "wire/objects.h"

namespace ctlemu {

class ControllerClock {
 public:
  wire::ControllerDateTime read(std::chrono::system_clock::time_point now) const;
  // False, and the clock unchanged, for a date or time that does not exist or
  // a year outside 1970..2099. The weekday is not looked at: the clock
  // computes it.
  bool set(const wire::ControllerDateTime& value, std::chrono::system_clock::time_point now);

 private:
  std::chrono::seconds offset_{0};
};

}  // namespace ctlemu
