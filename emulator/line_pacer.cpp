#include "emulator/line_pacer.h"

#include <algorithm>

namespace ctlemu {
namespace {

// A wake-up this late still counts as one run of bytes; later, the line was
// idle. At high rates the loop's own wake-up delays set the bound.
constexpr int kIdleCharacters = 2;
constexpr std::chrono::milliseconds kIdleTime{10};

}  // namespace

LinePacer::LinePacer(std::uint32_t baud)
    : characterTime_(baud == 0
                         ? Clock::duration::zero()
                         : std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(10.0 / baud))) {}

bool LinePacer::pausedAt(Clock::time_point now) const {
  return now - nextSlot_ > std::max<Clock::duration>(kIdleCharacters * characterTime_, kIdleTime);
}

std::size_t LinePacer::allowance(Clock::time_point now, std::size_t wanted) const {
  if (characterTime_ == Clock::duration::zero()) return wanted;
  if (now < nextSlot_) return 0;
  if (pausedAt(now)) return std::min<std::size_t>(wanted, 1);
  return std::min(wanted, static_cast<std::size_t>(1 + (now - nextSlot_) / characterTime_));
}

void LinePacer::passed(Clock::time_point now, std::size_t count) {
  if (characterTime_ == Clock::duration::zero()) return;
  if (pausedAt(now)) nextSlot_ = now;
  nextSlot_ += static_cast<Clock::duration::rep>(count) * characterTime_;
}

}  // namespace ctlemu
