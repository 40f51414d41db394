// The receive logic of a request, below the line: what it takes as the
// answer, what it drops, when it gives up and what it counts.
#include <gtest/gtest.h>

#include <array>

#include "wire/frame_codec.h"
#include "wire/golden_frames.h"
#include "wire/hex.h"
#include "zrvclnk/request_exchange.h"
#include "zrvclnk/tests/scripted_line.h"

namespace {

using namespace std::chrono_literals;
using zrvclnk::Duration;
using zrvclnk::LinkError;
using zrvclnk::testing::FakeTime;
using zrvclnk::testing::ScriptedLine;
using Bytes = std::vector<std::uint8_t>;

Bytes golden(std::string_view name, bool line) {
  for (const auto& frame : wire::kGoldenFrames) {
    if (frame.name == name) return *wire::fromHex(line ? frame.line : frame.payload);
  }
  return {};
}

Bytes frameOf(const Bytes& payload) { return wire::encodeFrame(payload); }

class RequestExchange : public ::testing::Test {
 protected:
  RequestExchange() {
    timing_.baud = 9600;
    timing_.responseTimeout = Duration(500);
  }

  LinkError send(const Bytes& request, std::size_t capacity = 1071) {
    start_ = time_.now();
    response_.fill(0xEE);
    zrvclnk::ExchangeLink link{line_, timing_, pump_, time_, statistics_, traffic_};
    return zrvclnk::exchange(link, request, std::span(response_).first(capacity), length_);
  }
  Bytes answer() const { return Bytes(response_.begin(), response_.begin() + length_); }
  Duration elapsed() const { return std::chrono::duration_cast<Duration>(time_.now() - start_); }

  FakeTime time_;
  ScriptedLine line_{time_};
  zrvclnk::LineTiming timing_;
  zrvclnk::NoEventPump pump_;
  zrvclnk::LinkStatistics statistics_;
  zrvclnk::TrafficLog traffic_;
  std::array<std::uint8_t, 1200> response_{};
  std::uint16_t length_ = 0;
  zrvclnk::Clock::time_point start_{};
};

TEST_F(RequestExchange, TheAnswerIsStoredWithItsLength) {
  line_.answerWith({{20ms, golden("area-portion-answer", true)}});
  ASSERT_EQ(send(golden("area-portion-request", false)), LinkError::None);
  EXPECT_EQ(line_.written, golden("area-portion-request", true));
  EXPECT_EQ(answer(), golden("area-portion-answer", false));
  EXPECT_EQ(statistics_.requests, 1U);
  EXPECT_EQ(statistics_.answers, 1U);
  EXPECT_EQ(statistics_.bytesSent, line_.written.size());
  EXPECT_EQ(statistics_.bytesReceived, golden("area-portion-answer", true).size());
  EXPECT_EQ(statistics_.lastRoundTrip, 20ms);
}

TEST_F(RequestExchange, AnAnswerSplitAcrossReadsAndAfterNoiseIsFound) {
  const Bytes line = golden("noise-before-frame", true);
  const Bytes request = golden("area-size-request", false);
  // The noisy line carries the request itself: a controller's answer echoes it, so it counts as the answer.
  line_.answerWith({{10ms, Bytes(line.begin(), line.begin() + 7)}, {30ms, Bytes(line.begin() + 7, line.end())}});
  ASSERT_EQ(send(request), LinkError::None);
  EXPECT_EQ(answer(), request);
  EXPECT_EQ(statistics_.noiseBytes, 8U);
  EXPECT_EQ(statistics_.badHeaders, 1U);
  EXPECT_EQ(statistics_.checksumErrors, 1U);
}

TEST_F(RequestExchange, AFrameFromAnotherNetworkNumberIsDroppedAndTheWaitGoesOn) {
  Bytes foreign = golden("area-size-answer", false);
  foreign[0] = 34;
  line_.answerWith({{10ms, frameOf(foreign)}, {40ms, golden("area-size-answer", true)}});
  ASSERT_EQ(send(golden("area-size-request", false)), LinkError::None);
  EXPECT_EQ(answer(), golden("area-size-answer", false));
  EXPECT_EQ(statistics_.wrongAddress, 1U);
}

TEST_F(RequestExchange, OnlyForeignFramesUntilTheDeadlineIsAWrongAddress) {
  Bytes foreign = golden("area-size-answer", false);
  foreign[0] = 34;
  Bytes otherFunction = golden("object-write-answer", false);
  line_.answerWith({{10ms, frameOf(foreign)}, {40ms, frameOf(otherFunction)}});
  EXPECT_EQ(send(golden("area-size-request", false)), LinkError::WrongAddress);
  EXPECT_EQ(length_, 0);
  EXPECT_EQ(statistics_.wrongAddress, 2U);
  EXPECT_EQ(statistics_.answers, 0U);
}

TEST_F(RequestExchange, SilenceEndsWhenTheAnswerShouldHaveBegun) {
  EXPECT_EQ(send(golden("area-size-request", false)), LinkError::Timeout);
  // 10 characters at 9600 baud, the response time, then a frame gap for late bytes to pass.
  EXPECT_EQ(elapsed(), Duration(11 + 500 + 100));
  EXPECT_EQ(statistics_.timeouts, 1U);
}

TEST_F(RequestExchange, AnAnswerBeginningAfterTheResponseTimeIsTooLate) {
  line_.answerWith({{600ms, golden("area-size-answer", true)}});
  EXPECT_EQ(send(golden("area-size-request", false)), LinkError::Timeout);
}

TEST_F(RequestExchange, ALargeAnswerMayTakeItsTimeOnTheWire) {
  Bytes payload = golden("area-portion-answer", false);
  payload.resize(1034, 0x5A);  // 1024 data bytes
  payload[4] = 0x00;
  payload[5] = 0x04;
  const Bytes frame = frameOf(payload);
  // At 9600 baud the frame takes 1.12 s: its bytes arrive over that time, a few at a time.
  std::vector<ScriptedLine::Arrival> arrivals;
  for (std::size_t at = 0; at < frame.size(); at += 10) {
    arrivals.push_back({Duration(400 + at * 1042 / 1000),
                        Bytes(frame.begin() + static_cast<std::ptrdiff_t>(at),
                              frame.begin() + static_cast<std::ptrdiff_t>(std::min(at + 10, frame.size())))});
  }
  line_.answerWith(arrivals);
  ASSERT_EQ(send(golden("area-portion-request", false)), LinkError::None);
  EXPECT_EQ(answer(), payload);
}

TEST_F(RequestExchange, ADamagedAnswerIsAChecksumErrorOnceTheLineFallsSilent) {
  Bytes damaged = golden("area-size-answer", true);
  damaged[6] ^= 0x01;
  line_.answerWith({{20ms, damaged}});
  EXPECT_EQ(send(golden("area-size-request", false)), LinkError::Checksum);
  EXPECT_EQ(statistics_.checksumErrors, 1U);
  EXPECT_LT(elapsed(), Duration(500));
}

TEST_F(RequestExchange, AnAnswerCutShortIsNoise) {
  const Bytes frame = golden("area-size-answer", true);
  line_.answerWith({{20ms, Bytes(frame.begin(), frame.begin() + 8)}});
  EXPECT_EQ(send(golden("area-size-request", false)), LinkError::Noise);
  EXPECT_EQ(statistics_.cutFrames, 1U);
}

TEST_F(RequestExchange, AnAnswerLargerThanTheBufferIsRefusedAndNothingIsWrittenPastIt) {
  line_.answerWith({{20ms, golden("area-portion-answer", true)}});
  EXPECT_EQ(send(golden("area-portion-request", false), 12), LinkError::AnswerTooLarge);
  EXPECT_EQ(length_, 0);
  for (std::size_t i = 12; i < response_.size(); ++i) ASSERT_EQ(response_[i], 0xEE) << i;
  EXPECT_EQ(statistics_.oversized, 1U);
}

struct RefusalCase {
  std::uint8_t wireCode;
  LinkError error;
};

class ControllerRefusal : public RequestExchange, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(ControllerRefusal, MapsToItsOwnCode) {
  const Bytes refusal{33, 0x81, GetParam().wireCode};
  line_.answerWith({{20ms, frameOf(refusal)}});
  EXPECT_EQ(send(golden("error-request", false)), GetParam().error);
  EXPECT_EQ(statistics_.refusals, 1U);
}

void PrintTo(const RefusalCase& c, std::ostream* out) { *out << "code " << static_cast<int>(c.wireCode); }

INSTANTIATE_TEST_SUITE_P(ErrorAnswers, ControllerRefusal,
                         ::testing::Values(RefusalCase{1, LinkError::RefusedFunction},
                                           RefusalCase{2, LinkError::RefusedObject},
                                           RefusalCase{3, LinkError::RefusedLength},
                                           RefusalCase{4, LinkError::RefusedOffset},
                                           RefusalCase{5, LinkError::RefusedWrite},
                                           RefusalCase{0x7F, LinkError::RefusedOther}));

}  // namespace

namespace {

class CountingPump final : public zrvclnk::EventPump {
 public:
  bool active() const override { return true; }
  void pump() override { ++count; }
  int count = 0;
};

TEST(RequestExchangePumping, TheHostsEventsRunWhileALongAnswerTrickles) {
  FakeTime time;
  ScriptedLine line{time};
  zrvclnk::LineTiming timing;
  timing.baud = 9600;
  CountingPump pump;
  zrvclnk::LinkStatistics statistics;
  zrvclnk::TrafficLog traffic;
  // A 1024-byte portion at 9600 baud: about a byte each millisecond for a second.
  Bytes payload{0x21, 0x03, 0x01, 0x0B, 0x00, 0x04, 0, 0, 0, 0};
  payload.resize(payload.size() + 1024, 0x5A);
  const Bytes frame = wire::encodeFrame(payload);
  std::vector<ScriptedLine::Arrival> arrivals;
  for (std::size_t i = 0; i < frame.size(); ++i) arrivals.push_back({Duration(10 + i), Bytes{frame[i]}});
  line.answerWith(std::move(arrivals));

  std::array<std::uint8_t, 1071> response{};
  std::uint16_t length = 0;
  zrvclnk::ExchangeLink link{line, timing, pump, time, statistics, traffic};
  const Bytes request{0x21, 0x03, 0x01, 0x0B, 0x00, 0x04, 0, 0, 0, 0};
  ASSERT_EQ(zrvclnk::exchange(link, request, response, length), LinkError::None);
  EXPECT_EQ(length, payload.size());
  // At most a slice between two turns of the host's events.
  EXPECT_GE(pump.count, static_cast<int>(frame.size() / zrvclnk::kPumpSlice.count()) - 1);
}

}  // namespace
