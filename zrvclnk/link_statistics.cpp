/*
 * Derives averages from the running totals; with no answered exchange yet, both results are zero
 * rather than a division by zero.
 */
#include "zrvclnk/link_statistics.h"

namespace zrvclnk {

Clock::duration LinkStatistics::averageRoundTrip() const {
  if (answers == 0) return {};
  return totalRoundTrip / static_cast<Clock::rep>(answers);
}

double LinkStatistics::payloadRate() const {
  const double seconds = std::chrono::duration<double>(totalRoundTrip).count();
  return seconds > 0 ? static_cast<double>(payloadBytes) / seconds : 0.0;
}

}  // namespace zrvclnk
