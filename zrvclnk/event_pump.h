#pragma once
// While the library waits on the line, the host's window keeps repainting and
// its timers run, but no user input is handled: the user's clicks wait until
// the call returns.
#include "zrvclnk/deadline.h"
#include "zrvclnk/transport.h"

namespace zrvclnk {

// The longest the host's events wait while the library waits.
inline constexpr Duration kPumpSlice{20};

class EventPump {
 public:
  virtual ~EventPump() = default;
  // True when there are host events to let run; the waits are then cut into slices.
  virtual bool active() const = 0;
  virtual void pump() = 0;

  // Pumps when a slice has passed since the last time.
  void pumpIfDue(Clock::time_point now) {
    if (now - lastPump_ < kPumpSlice) return;
    lastPump_ = now;
    pump();
  }

 private:
  Clock::time_point lastPump_{};
};

// The host's events while the library waits, one file per system: the Qt
// application's events on Linux, where the library shares the host's Qt, when
// there is an application and this is its thread; on Windows the thread's
// messages other than input, when the thread has windows, which reach the
// host's windows whichever Qt made them.
class HostEventPump final : public EventPump {
 public:
  bool active() const override;
  void pump() override;
};

class NoEventPump final : public EventPump {
 public:
  bool active() const override { return false; }
  void pump() override {}
};

// Reads what arrives before the deadline, letting the host's events run
// between slices of the wait. A count of 0 without an error: the deadline passed.
ReadResult readPumping(Transport& transport, std::span<std::uint8_t> buffer, const Deadline& deadline,
                       EventPump& pump);

}  // namespace zrvclnk
