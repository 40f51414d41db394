#pragma once
// A controller's real-time clock, object wire::ObjDateTime: second, minute,
// hour, day, month, year (16 bits), weekday (0 = Sunday). It runs from the
// PC's local time, shifted by the last time set.
#include <array>
#include <chrono>
#include <cstdint>
#include <span>

namespace ctlemu {

using DateTimeBytes = std::array<std::uint8_t, 8>;

class ControllerClock {
 public:
  DateTimeBytes read(std::chrono::system_clock::time_point now) const;
  // False, and the clock unchanged, for a date or time that does not exist or
  // a year outside 1970..2099. The weekday byte is not looked at: the clock
  // computes it.
  bool set(std::span<const std::uint8_t, 8> value, std::chrono::system_clock::time_point now);

 private:
  std::chrono::seconds offset_{0};
};

}  // namespace ctlemu
