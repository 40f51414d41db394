#pragma once
// The tick counter and the pause of the programs: milliseconds on the
// monotonic clock, so a change of the system time never moves them.
#include <cstdint>

namespace platform {

// Milliseconds since an arbitrary start; wraps after about 49 days, so only
// differences count.
uint32_t tickCount();
void sleepMilliseconds(int milliseconds);

}  // namespace platform
