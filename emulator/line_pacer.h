#pragma once
// Holds one direction of the line to a baud rate: a byte takes 10 bit times
// (start, 8 data, stop). The pacer says how many bytes may pass now and when
// the next one may; after a pause the line starts afresh, with no burst beyond
// what a few milliseconds of late wake-up make up for.
#include <chrono>
#include <cstddef>
#include <cstdint>

namespace ctlemu {

class LinePacer {
 public:
  using Clock = std::chrono::steady_clock;

  // Baud 0: no pacing.
  explicit LinePacer(std::uint32_t baud);

  Clock::duration characterTime() const { return characterTime_; }
  // How many bytes may pass at `now`, at most `wanted`.
  std::size_t allowance(Clock::time_point now, std::size_t wanted) const;
  void passed(Clock::time_point now, std::size_t count);
  // When the next byte may pass.
  Clock::time_point nextSlot() const { return nextSlot_; }

 private:
  bool pausedAt(Clock::time_point now) const;

  Clock::duration characterTime_;
  Clock::time_point nextSlot_{};
};

}  // namespace ctlemu
