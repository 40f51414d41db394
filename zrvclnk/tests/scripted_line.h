#pragma once
// A line below the request path, for the receive logic and the fuzzer: bytes
// arrive at given times after the request was written, on a fake clock that
// the waits move forward, so no test waits for real.
#include <algorithm>
#include <deque>
#include <vector>

#include "zrvclnk/deadline.h"
#include "zrvclnk/transport.h"

namespace zrvclnk::testing {

class FakeTime final : public TimeSource {
 public:
  Clock::time_point now() const override { return now_; }
  void advanceTo(Clock::time_point when) { now_ = std::max(now_, when); }

 private:
  Clock::time_point now_{std::chrono::hours(1)};
};

class ScriptedLine final : public Transport {
 public:
  struct Arrival {
    Duration after;  // since the request was written
    std::vector<std::uint8_t> bytes;
  };

  explicit ScriptedLine(FakeTime& time) : time_(time) {}

  void answerWith(std::vector<Arrival> arrivals) { arrivals_.assign(arrivals.begin(), arrivals.end()); }

  LinkError open(const Deadline&) override { return LinkError::None; }
  void close() override {}
  LinkError writeAll(std::span<const std::uint8_t> bytes, const Deadline&) override {
    written.insert(written.end(), bytes.begin(), bytes.end());
    writtenAt_ = time_.now();
    return LinkError::None;
  }
  ReadResult readSome(std::span<std::uint8_t> buffer, const Deadline& deadline) override {
    if (arrivals_.empty() || writtenAt_ + arrivals_.front().after > deadline.when()) {
      time_.advanceTo(deadline.when());
      return {};
    }
    Arrival& next = arrivals_.front();
    time_.advanceTo(writtenAt_ + next.after);
    const std::size_t count = std::min(buffer.size(), next.bytes.size());
    std::copy_n(next.bytes.begin(), count, buffer.begin());
    next.bytes.erase(next.bytes.begin(), next.bytes.begin() + static_cast<std::ptrdiff_t>(count));
    if (next.bytes.empty()) arrivals_.pop_front();
    return {LinkError::None, count};
  }
  void flushInput() override {}
  bool isConnected() const override { return true; }

  std::vector<std::uint8_t> written;

 private:
  FakeTime& time_;
  std::deque<Arrival> arrivals_;
  Clock::time_point writtenAt_{};
};

}  // namespace zrvclnk::testing
