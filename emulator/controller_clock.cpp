#include "emulator/controller_clock.h"

#include <cstdint>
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

wire::ControllerDateTime ControllerClock::read(system_clock::time_point now) const {
  const sys_seconds moment = localCivilTime(now) + offset_;
  const sys_days date = floor<days>(moment);
  const year_month_day ymd{date};
  const hh_mm_ss time{moment - date};
  wire::ControllerDateTime value;
  value.second = static_cast<std::uint8_t>(time.seconds().count());
  value.minute = static_cast<std::uint8_t>(time.minutes().count());
  value.hour = static_cast<std::uint8_t>(time.hours().count());
  value.day = static_cast<std::uint8_t>(static_cast<unsigned>(ymd.day()));
  value.month = static_cast<std::uint8_t>(static_cast<unsigned>(ymd.month()));
  value.year = static_cast<std::uint16_t>(static_cast<int>(ymd.year()));
  value.weekday = static_cast<std::uint8_t>(weekday{date}.c_encoding());
  return value;
}

bool ControllerClock::set(const wire::ControllerDateTime& value, system_clock::time_point now) {
  const year_month_day date{year{value.year}, month{value.month}, day{value.day}};
  if (value.year < 1970 || value.year > 2099 || !date.ok() || value.hour > 23 || value.minute > 59 ||
      value.second > 59) {
    return false;
  }
  const sys_seconds wanted = sys_days{date} + hours{value.hour} + minutes{value.minute} + seconds{value.second};
  offset_ = wanted - localCivilTime(now);
  return true;
}

}  // namespace ctlemu
