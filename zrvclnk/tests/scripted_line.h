#pragma once
// A line below the request path, for the receive logic and the fuzzer: bytes
// arrive at given times after the request was written, on a fake clock that
// the waits move forward, so no test waits for real. And a count of the
// host's events let run while the library waits.
#include <algorithm>
#include <deque>
#include <vector>

#include "zrvclnk/deadline.h"
#include "zrvclnk/event_pump.h"
#include "zrvclnk/transport.h"

namespace zrvclnk::testing {

class FakeTime final : public TimeSource {
 public:
  Clock::time_point now() const override { return now_; }
  void advanceTo(Clock::time_point when) { now_ = std::max(now_, when); }

 private:
  Clock::time_point now_{std::chrono::hours(1)};
};

// The host's events as a count: how often the library let them run.
class CountingPump final : public EventPump {
 public:
  bool active() const override { return true; }
  void pump() override { ++count; }
  int count = 0;
};

class ScriptedLine final : public Transport {
 public:
  struct Arrival {
    Duration after;  // since the next request was written
    std::vector<std::uint8_t> bytes;
  };

  explicit ScriptedLine(FakeTime& time) : time_(time) {}

  // What the line brings after the next request. Bytes still due from an
  // earlier request keep their times: a late answer arrives during a later one.
  void answerWith(std::vector<Arrival> arrivals) { nextAnswer_ = std::move(arrivals); }

  // A peer that never stops sending: every read finds its buffer's worth of
  // `bytes`, over and over, and takes `step`; flushing drops nothing for long. After `lasting` the peer
  // stops, so a receiver that waits for silence fails its test, not hangs.
  void floodWith(std::vector<std::uint8_t> bytes, Duration step, Duration lasting = std::chrono::hours(1)) {
    flood_ = std::move(bytes);
    floodStep_ = step;
    floodEnds_ = time_.now() + lasting;
  }
  void stopFlood() { flood_.clear(); }
  std::size_t floodReads = 0;

  LinkError open(const Deadline&) override { return LinkError::None; }
  void close() override {}
  LinkError writeAll(std::span<const std::uint8_t> bytes, const Deadline&) override {
    written.insert(written.end(), bytes.begin(), bytes.end());
    writtenAt.push_back(time_.now());
    for (Arrival& arrival : nextAnswer_) due_.push_back({time_.now() + arrival.after, std::move(arrival.bytes)});
    nextAnswer_.clear();
    std::ranges::stable_sort(due_, {}, &Due::at);
    return LinkError::None;
  }
  ReadResult readSome(std::span<std::uint8_t> buffer, const Deadline& deadline) override {
    if (!flood_.empty() && time_.now() < floodEnds_) {
      ++floodReads;
      time_.advanceTo(time_.now() + floodStep_);
      for (std::size_t i = 0; i < buffer.size(); ++i) buffer[i] = flood_[i % flood_.size()];
      return {LinkError::None, buffer.size()};
    }
    if (due_.empty() || due_.front().at > deadline.when()) {
      time_.advanceTo(deadline.when());
      return {};
    }
    Due& next = due_.front();
    time_.advanceTo(next.at);
    const std::size_t count = std::min(buffer.size(), next.bytes.size());
    std::copy_n(next.bytes.begin(), count, buffer.begin());
    next.bytes.erase(next.bytes.begin(), next.bytes.begin() + static_cast<std::ptrdiff_t>(count));
    if (next.bytes.empty()) due_.pop_front();
    return {LinkError::None, count};
  }
  // Drops what has arrived by now, as a tty drops its input queue.
  void flushInput() override {
    while (!due_.empty() && due_.front().at <= time_.now()) due_.pop_front();
  }
  bool isConnected() const override { return true; }

  std::vector<std::uint8_t> written;
  std::vector<Clock::time_point> writtenAt;

 private:
  struct Due {
    Clock::time_point at;
    std::vector<std::uint8_t> bytes;
  };

  FakeTime& time_;
  std::vector<std::uint8_t> flood_;
  Duration floodStep_{};
  Clock::time_point floodEnds_{};
  std::vector<Arrival> nextAnswer_;
  std::deque<Due> due_;
};

}  // namespace zrvclnk::testing
