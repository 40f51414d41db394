#include "emulator/controller_clock.h"

#include <ctime>

namespace ctlemu {
namespace {

using namespace std::chrono;

// The PC's local date and time, counted as if it were UTC, so that the civil
// calendar of <chrono> can work on it.
sys_seconds localCivilTime(system_clock::time_point now) {
  const std::time_t t = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  const sys_days date{year{local.tm_year + 1900} / (local.tm_mon + 1) / local.tm_mday};
  return date + hours{local.tm_hour} + minutes{local.tm_min} + seconds{local.tm_sec};
}

}  // namespace

DateTimeBytes ControllerClock::read(system_clock::time_point now) const {
  const sys_seconds moment = localCivilTime(now) + offset_;
  const sys_days date = floor<days>(moment);
  const year_month_day ymd{date};
  const hh_mm_ss time{moment - date};
  const auto fullYear = static_cast<std::uint16_t>(static_cast<int>(ymd.year()));
  return {static_cast<std::uint8_t>(time.seconds().count()),
          static_cast<std::uint8_t>(time.minutes().count()),
          static_cast<std::uint8_t>(time.hours().count()),
          static_cast<std::uint8_t>(static_cast<unsigned>(ymd.day())),
          static_cast<std::uint8_t>(static_cast<unsigned>(ymd.month())),
          static_cast<std::uint8_t>(fullYear & 0xFF),
          static_cast<std::uint8_t>(fullYear >> 8),
          static_cast<std::uint8_t>(weekday{date}.c_encoding())};
}

bool ControllerClock::set(std::span<const std::uint8_t, 8> value, system_clock::time_point now) {
  const int fullYear = value[5] | (value[6] << 8);
  const year_month_day date{year{fullYear}, month{value[4]}, day{value[3]}};
  if (fullYear < 1970 || fullYear > 2099 || !date.ok() || value[2] > 23 || value[1] > 59 || value[0] > 59) return false;
  const sys_seconds wanted = sys_days{date} + hours{value[2]} + minutes{value[1]} + seconds{value[0]};
  offset_ = wanted - localCivilTime(now);
  return true;
}

}  // namespace ctlemu
