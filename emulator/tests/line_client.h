#pragma once
// The programs' end of a line, for the emulator's tests: raw termios on a
// device (or a TCP connection), frames through the codec, waits with deadlines.
#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "wire/bytes.h"
#include "wire/frame_codec.h"

namespace ctlemu_test {

using wire::Bytes;
using std::chrono::milliseconds;

// Long enough for a loaded machine; only waits that should end in silence use
// the short one.
inline constexpr milliseconds kAnswerDeadline{5000};
inline constexpr milliseconds kSilence{300};

class LineClient {
 public:
  static LineClient openDevice(const std::string& path);
  static LineClient connectTcp(const std::string& hostPort);
  // Takes over an open fd (a pty master the test made).
  static LineClient adopt(int fd);
  LineClient(LineClient&& other) noexcept;
  LineClient& operator=(LineClient&&) = delete;
  ~LineClient();

  bool isOpen() const { return fd_ >= 0; }
  void send(std::span<const std::uint8_t> bytes);
  void send(std::string_view text);
  void sendFrame(std::span<const std::uint8_t> payload);

  // The next answer payload, or nothing by the deadline.
  std::optional<Bytes> receiveFrame(milliseconds deadline = kAnswerDeadline);
  std::optional<Bytes> exchange(std::span<const std::uint8_t> payload, milliseconds deadline = kAnswerDeadline);
  // Waits until the text received since the last call holds `expected`;
  // returns all that text, or nothing by the deadline.
  std::optional<std::string> receiveText(std::string_view expected, milliseconds deadline = kAnswerDeadline);
  // True when the other side closed the line within the deadline.
  bool waitForHangUp(milliseconds deadline = kAnswerDeadline);

  const wire::DropCounts& drops() const { return decoder_.drops(); }

 private:
  explicit LineClient(int fd);
  // Reads what arrives until `done` holds, the deadline passes or the line hangs up.
  template <typename Done>
  void readUntil(milliseconds deadline, Done done);

  int fd_;
  std::deque<Bytes> frames_;
  std::string text_;
  bool hungUp_ = false;
  wire::FrameDecoder decoder_;
};

}  // namespace ctlemu_test
