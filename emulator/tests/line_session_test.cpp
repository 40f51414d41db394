/*
 * Checks the timing and the damage of a simulated line: a pacer that spreads bytes over time, and
 * a session that takes request bytes, passes them through an optional modem and answers after set
 * delays. In the session tests received() takes bytes at a given moment, advance() lets due work
 * happen, sendable() shows what may go out and sent() reports it gone. nextDeadline() tells when
 * advance() is next needed.
 */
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
    // The waits run 1600, 2500 and 700 microseconds in turn, while a byte takes about 1042. A
    // pacer that rounded at every wake-up would drift away from the total.
    const std::size_t count = pacer.allowance(now, 10000);
    pacer.passed(now, count);
    total += count;
  }
  // 9600 baud at ten bits a byte makes 960 bytes in the second.
  EXPECT_NEAR(static_cast<double>(total), 960.0, 2.0);
}

TEST(LinePacer, StartsAfterAPauseWithoutABurst) {
  LinePacer pacer(9600);
  auto now = LinePacer::Clock::time_point(std::chrono::seconds(100));
  pacer.passed(now, pacer.allowance(now, 10));
  now += std::chrono::seconds(5);
  // Five idle seconds would be worth 4800 bytes, yet only one may go: unused time is not saved up.
  EXPECT_EQ(pacer.allowance(now, 10), 1u);
}

TEST(LinePacer, LetsEverythingThroughUnpaced) {
  // A rate of 0 means no pacing, so the 5000 bytes just passed hold nothing back.
  LinePacer pacer(0);
  const auto now = LinePacer::Clock::now();
  pacer.passed(now, 5000);
  EXPECT_EQ(pacer.allowance(now, 5000), 5000u);
}

class Session : public ::testing::Test {
 protected:
  // Call this after setting options_, since the content and the session are built from them here.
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
  // With 39 ms of the 40 gone, the session asks to be woken for the one that remains.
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
  // Sent in command mode, this request is neither answered nor kept for later, as the single frame
  // counted at the end shows.
  receive(wire::encodeFrame(wire::areaSizeRequest(33, wire::AreaFlashSystem)));
  wait(milliseconds(500));
  EXPECT_EQ(takeSent(), "");
  receive("ATD1\r");
  wait(milliseconds(100));
  EXPECT_EQ(takeSent(), "\r\nCONNECT 9600\r\n");
  receive(wire::encodeFrame(wire::areaSizeRequest(33, wire::AreaFlashSystem)));
  // No time passes, but advance() still runs.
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
  // Five bytes begin a frame without ending it. If they were kept past the silence, the whole
  // frame sent next would be read as their continuation.
  receive(std::span(frame).first(5));
  EXPECT_EQ(session_->nextDeadline(now_), now_ + milliseconds(100));
  wait(milliseconds(100));
  EXPECT_EQ(session_->drops().cutFrames, 1u);
  receive(frame);
  wait(milliseconds(0));
  EXPECT_FALSE(takeSent().empty());
}

TEST_F(Session, DelaysEveryByteEachWay) {
  options_.journal.records = 3;
  options_.lineDelay = milliseconds(50);
  options_.turnaround = milliseconds(10);
  start();
  receive(wire::encodeFrame(wire::areaSizeRequest(33, wire::AreaFlashSystem)));
  // 50 ms to reach the controller, its 10 ms, 50 ms back.
  EXPECT_EQ(session_->nextDeadline(now_), now_ + milliseconds(50));
  // Each deadline covers only the next stage, so the session is advanced at 50, 60 and 110 ms, and
  // the answer is due at the last.
  wait(milliseconds(50));
  EXPECT_EQ(session_->nextDeadline(now_), now_ + milliseconds(10));
  wait(milliseconds(10));
  EXPECT_EQ(session_->nextDeadline(now_), now_ + milliseconds(50));
  wait(milliseconds(49));
  EXPECT_EQ(takeSent(), "");
  wait(milliseconds(1));
  EXPECT_FALSE(takeSent().empty());
}

TEST_F(Session, TakesLongerToAnswerOnceTheRequestsGivenHaveCome) {
  options_.journal.records = 3;
  options_.turnaround = milliseconds(5);
  options_.turnaroundChange = ctlemu::TurnaroundChange{2, milliseconds(800)};
  start();
  const auto request = wire::encodeFrame(wire::areaSizeRequest(33, wire::AreaFlashSystem));
  for (int i = 0; i < 2; ++i) {
    receive(request);
    wait(milliseconds(5));
    EXPECT_FALSE(takeSent().empty()) << i;
  }
  // The change counts two requests at the old 5 ms, so this third one is the first to wait 800.
  receive(request);
  wait(milliseconds(799));
  EXPECT_EQ(takeSent(), "");
  wait(milliseconds(1));
  EXPECT_FALSE(takeSent().empty());
}

// How many of `count` portion requests the controller answers, their bytes
// received `chunk` at a time.
int answeredOf(ctlemu::Options options, int count, std::size_t chunk) {
  options.journal.records = 3;
  options.log = true;
  const ctlemu::ControllerContent content = ctlemu::loadContent(options);
  int answered = 0;
  // Counts the log lines that announce an answer, which is why the log is switched on above. An
  // answer counts even if noise would spoil it on its way back.
  LineSession session(options, content, [&](std::string_view line) { answered += line.starts_with("-> ") ? 1 : 0; });
  auto now = LineSession::Clock::time_point(std::chrono::seconds(1000));
  for (int i = 0; i < count; ++i) {
    const auto frame = wire::encodeFrame(wire::portionRequest(33, wire::AreaFlashSystem, 16, static_cast<std::uint32_t>(16 * i)));
    for (std::size_t at = 0; at < frame.size(); at += chunk) {
      // All pieces of a frame come at the same moment, so runs with different chunks differ only
      // in how the bytes are cut up.
      session.received(std::span(frame).subspan(at, std::min(chunk, frame.size() - at)), now);
    }
    // A frame gap of silence: a damaged request's false header is given up.
    now += milliseconds(200);
    session.advance(now);
    session.sent(session.sendable(now).size(), now);
  }
  return answered;
}

TEST(SessionNoise, DamagesRequestsOnlyWhenAskedToAndTheSameWayHoweverTheyArrive) {
  ctlemu::Options options;
  options.faults.bitFlipRate = 0.02;
  options.seed = 5;
  // Flipped bits in the answers do not lower the count, since the requests still arrive whole.
  EXPECT_EQ(answeredOf(options, 60, 64), 60) << "answers only";
  options.faults.bothWays = true;
  const int whole = answeredOf(options, 60, 64);
  EXPECT_LT(whole, 60);
  EXPECT_GT(whole, 20);
  // One or seven bytes at a time give the same count: the noise follows the seed and the byte
  // stream, not the division into calls.
  EXPECT_EQ(answeredOf(options, 60, 1), whole);
  EXPECT_EQ(answeredOf(options, 60, 7), whole);
}

TEST(SessionNoise, LeavesARequestDamagedWholeUnanswered) {
  ctlemu::Options options;
  // At a rate of 1 no request is spared, so the count is exactly 0 whatever the seed.
  options.faults.corruptRate = 1;
  options.faults.bothWays = true;
  EXPECT_EQ(answeredOf(options, 10, 64), 0);
}

}  // namespace
