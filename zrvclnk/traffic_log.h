#pragma once
// The last frames that went over a port, for the traffic monitor.
#include <chrono>
#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <vector>

namespace zrvclnk {

enum class TrafficKind { Sent, Received, Dropped };

struct TrafficEntry {
  std::chrono::system_clock::time_point time;
  TrafficKind kind;
  std::vector<std::uint8_t> bytes;
  std::string note;  // UTF-8, why a frame was dropped
};

class TrafficLog {
 public:
  static constexpr std::size_t kCapacity = 200;

  void add(TrafficKind kind, std::span<const std::uint8_t> bytes, std::string note = {});
  const std::deque<TrafficEntry>& entries() const { return entries_; }
  // Grows with every entry, so a window can tell that it has something new to show.
  std::uint64_t generation() const { return generation_; }

 private:
  std::deque<TrafficEntry> entries_;
  std::uint64_t generation_ = 0;
};

}  // namespace zrvclnk
