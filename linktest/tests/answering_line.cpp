/*
 * Plays the far end of a serial line on the master side of a pseudo-terminal. The constructor
 * starts a thread only when the terminal could be set up; that thread passes incoming bytes to a
 * frame decoder, whose callback asks reply_ for the answer and writes it back. The reply therefore
 * runs on this thread and not on the test's.
 */
#include "linktest/tests/answering_line.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>

#include "wire/frame_codec.h"

namespace linktest::testing {
namespace {

constexpr int kPollMilliseconds = 20;

void writeAll(int fd, const std::vector<uint8_t>& bytes) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n <= 0) return;
    written += static_cast<std::size_t>(n);
  }
}

}  // namespace

AnsweringLine::AnsweringLine(Reply reply) : reply_(std::move(reply)) {
  master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ >= 0 && (::grantpt(master_) != 0 || ::unlockpt(master_) != 0)) {
    ::close(master_);
    master_ = -1;
  }
  if (master_ >= 0) thread_ = std::thread([this] { serve(); });
}

AnsweringLine::~AnsweringLine() {
  // The thread uses master_ until it returns, so the flag and the join come before the close.
  stopping_ = true;
  if (thread_.joinable()) thread_.join();
  if (master_ >= 0) ::close(master_);
}

QString AnsweringLine::devicePath() const {
  return master_ >= 0 ? QString::fromLocal8Bit(::ptsname(master_)) : QString();
}

void AnsweringLine::serve() {
  wire::FrameDecoder decoder([this](std::span<const uint8_t> request) { writeAll(master_, reply_(request)); });
  uint8_t buffer[512];
  while (!stopping_) {
    pollfd ready{master_, POLLIN, 0};
    if (::poll(&ready, 1, kPollMilliseconds) <= 0) {
      decoder.lineIdle();
      continue;
    }
    // On a hang-up poll returns at once without POLLIN; n is then 0 and the sleep below keeps the
    // loop from spinning.
    const ssize_t n = (ready.revents & POLLIN) != 0 ? ::read(master_, buffer, sizeof buffer) : 0;
    if (n > 0) {
      decoder.feed(std::span<const uint8_t>(buffer, static_cast<std::size_t>(n)));
    } else {
      // Nobody holds the other side (yet, or any more).
      std::this_thread::sleep_for(std::chrono::milliseconds(kPollMilliseconds));
    }
  }
}

}  // namespace linktest::testing
