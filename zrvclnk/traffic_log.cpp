/*
 * Stores copies of frames, dropping the oldest once the log is full.
 */
#include "zrvclnk/traffic_log.h"

namespace zrvclnk {

void TrafficLog::add(TrafficKind kind, std::span<const std::uint8_t> bytes, std::string note) {
  if (entries_.size() == kCapacity) entries_.pop_front();
  entries_.push_back(
      TrafficEntry{std::chrono::system_clock::now(), kind, std::vector(bytes.begin(), bytes.end()), std::move(note)});
  // The size stays at 200 once full, so only this still shows a new entry.
  ++generation_;
}

}  // namespace zrvclnk
