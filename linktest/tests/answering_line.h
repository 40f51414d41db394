#pragma once
// A line whose far end answers as a test scripts it, for answers the
// controller emulator never gives (short, long, foreign, garbage): the link
// library opens one side of a pseudo-terminal, and each request frame that
// arrives on the other side gets the line bytes the test returns for it.
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <span>
#include <thread>
#include <vector>

namespace linktest::testing {

class AnsweringLine {
 public:
  // The line bytes sent back for one request payload.
  using Reply = std::function<std::vector<uint8_t>(std::span<const uint8_t> request)>;

  explicit AnsweringLine(Reply reply);
  ~AnsweringLine();
  AnsweringLine(const AnsweringLine&) = delete;
  AnsweringLine& operator=(const AnsweringLine&) = delete;

  bool isValid() const { return master_ >= 0; }
  // The device the link library opens.
  QString devicePath() const;

 private:
  void serve();

  Reply reply_;
  int master_ = -1;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

}  // namespace linktest::testing
