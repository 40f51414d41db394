/*
 * Reads the steady clock as a 32-bit millisecond count and blocks the calling thread for a given
 * number of milliseconds.
 */
#include "platform/ticks.h"

#include <chrono>
#include <thread>

namespace platform {

uint32_t tickCount() {
  const auto since = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

void sleepMilliseconds(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

}  // namespace platform
