#include "emulator/line_session.h"

#include <gtest/gtest.h>

#include <string>

#include "emulator/line_pacer.h"
#include "wire/frame_codec.h"
#include "wire/payloads.h"

namespace {

using ctlemu::LinePacer;
using ctlemu::LineSession;
using std::chrono::milliseconds;

TEST(LinePacer, HoldsTheRateOverASecond) {
  LinePacer pacer(9600);
  auto now = LinePacer::Clock::time_point(std::chrono::seconds(100));
  const auto end = now + std::chrono::seconds(1);
  std::size_t total = 0;
  // Wake-ups come late by odd amounts; the rate must hold all the same.
  for (int step = 0; now < end; ++step, now += std::chrono::microseconds(700 + 900 * (step % 3))) {
    const std::size_t count = pacer.allowance(now, 10000);
    pacer.passed(now, count);
    total += count;
  }
  EXPECT_NEAR(static_cast<double>(total), 960.0, 2.0);
}

TEST(LinePacer, StartsAfterAPauseWithoutABurst) {
  LinePacer pacer(9600);
  auto now = LinePacer::Clock::time_point(std::chrono::seconds(100));
  pacer.passed(now, pacer.allowance(now, 10));
  now += std::chrono::seconds(5);
  EXPECT_EQ(pacer.allowance(now, 10), 1u);
}

TEST(LinePacer, LetsEverythingThroughUnpaced) {
  LinePacer pacer(0);
  const auto now = LinePacer::Clock::now();
  pacer.passed(now, 5000);
  EXPECT_EQ(pacer.allowance(now, 5000), 5000u);
}

class Session : public ::testing::Test {
 protected:
  void start() {
    content_ = ctlemu::loadContent(options_);
    session_.emplace(options_, content_, [](std::string_view) {});
  }
  void receive(std::span<const std::uint8_t> bytes) { session_->received(bytes, now_); }
  void receive(std::string_view text) {
    receive(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  }
  void wait(milliseconds time) {
    now_ += time;
    session_->advance(now_);
  }
  // Everything the session may send by now, as sent.
  std::string takeSent() {
    const auto bytes = session_->sendable(now_);
    std::string text(bytes.begin(), bytes.end());
    session_->sent(bytes.size(), now_);
    return text;
  }

  ctlemu::Options options_;
  ctlemu::ControllerContent content_;
  std::optional<LineSession> session_;
  LineSession::Clock::time_point now_ = LineSession::Clock::time_point(std::chrono::seconds(1000));
};

TEST_F(Session, AnswersAfterTheTurnaround) {
  options_.journal.records = 3;
  options_.turnaround = milliseconds(40);
  start();
  receive(wire::encodeFrame(wire::areaSizeRequest(33, wire::AreaFlashSystem)));
  wait(milliseconds(39));
  EXPECT_EQ(takeSent(), "");
  EXPECT_EQ(session_->nextDeadline(now_), now_ + milliseconds(1));
  wait(milliseconds(1));
  EXPECT_FALSE(takeSent().empty());
}

TEST_F(Session, LetsNothingReachAControllerBeforeConnect) {
  options_.journal.records = 3;
  options_.modem.enabled = true;
  options_.modem.connectDelay = milliseconds(100);
  start();
  receive("ATE0\r");
  EXPECT_EQ(takeSent(), "ATE0\r\r\nOK\r\n");
  receive(wire::encodeFrame(wire::areaSizeRequest(33, wire::AreaFlashSystem)));
  wait(milliseconds(500));
  EXPECT_EQ(takeSent(), "");
  receive("ATD1\r");
  wait(milliseconds(100));
  EXPECT_EQ(takeSent(), "\r\nCONNECT 9600\r\n");
  receive(wire::encodeFrame(wire::areaSizeRequest(33, wire::AreaFlashSystem)));
  wait(milliseconds(0));
  const std::string answer = takeSent();
  int frames = 0;
  wire::FrameDecoder decoder([&](std::span<const std::uint8_t>) { ++frames; });
  decoder.feed(std::span(reinterpret_cast<const std::uint8_t*>(answer.data()), answer.size()));
  EXPECT_EQ(frames, 1);
}

TEST_F(Session, GivesUpAPartialFrameWhenTheLineFallsSilent) {
  options_.journal.records = 3;
  start();
  const auto frame = wire::encodeFrame(wire::areaSizeRequest(33, wire::AreaFlashSystem));
  receive(std::span(frame).first(5));
  EXPECT_EQ(session_->nextDeadline(now_), now_ + milliseconds(100));
  wait(milliseconds(100));
  EXPECT_EQ(session_->drops().cutFrames, 1u);
  receive(frame);
  wait(milliseconds(0));
  EXPECT_FALSE(takeSent().empty());
}

}  // namespace
