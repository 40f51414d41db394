#include "emulator/controller_clock.h"

#include <cmath>
#include <cstdint>
#include <ctime>

namespace ctlemu {
namespace {

using namespace std::chrono;

// The PC's local date and time, counted as if it were UTC, so that the civil
// calendar of <chrono> can work on it; the fraction of the second is kept.
duration<double> localCivilTime(system_clock::time_point now) {
  const auto whole = floor<seconds>(now);
  const std::time_t t = system_clock::to_time_t(whole);
  std::tm local{};
  localtime_r(&t, &local);
  const sys_days date{year{local.tm_year + 1900} / (local.tm_mon + 1) / local.tm_mday};
  const sys_seconds civil = date + hours{local.tm_hour} + minutes{local.tm_min} + seconds{local.tm_sec};
  return duration<double>(civil.time_since_epoch()) + (now - whole);
}

}  // namespace

ControllerClock::ControllerClock(ClockSetup setup, TimePoint start)
    : rate_(setup.rate), anchor_(start), shift_(setup.offset) {}

wire::ControllerDateTime ControllerClock::read(TimePoint now) const {
  // The clock shows whole seconds: the moment its second changes is the
  // moment the fraction wraps.
  const duration<double> gained = duration<double>(now - anchor_) * rate_;
  const double reading = (localCivilTime(now) + shift_ + gained).count();
  const sys_seconds moment{seconds{static_cast<seconds::rep>(std::floor(reading))}};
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

bool ControllerClock::set(const wire::ControllerDateTime& value, TimePoint now) {
  const year_month_day date{year{value.year}, month{value.month}, day{value.day}};
  if (value.year < 1970 || value.year > 2099 || !date.ok() || value.hour > 23 || value.minute > 59 ||
      value.second > 59) {
    return false;
  }
  const sys_seconds wanted = sys_days{date} + hours{value.hour} + minutes{value.minute} + seconds{value.second};
  // A set starts the second afresh, as a controller's clock does.
  anchor_ = now;
  shift_ = duration<double>(wanted.time_since_epoch()) - localCivilTime(now);
  return true;
}

}  // namespace ctlemu
