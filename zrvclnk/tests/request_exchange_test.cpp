// The receive logic of a request, below the line: what it takes as the
// answer, what it drops, when it gives up and what it counts.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

#include "wire/frame_codec.h"
#include "wire/golden_frames.h"
#include "wire/hex.h"
#include "wire/payloads.h"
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

  LinkError send(const Bytes& request, std::size_t capacity = wire::kMaxPayload) {
    start_ = time_.now();
    response_.fill(0xEE);
    zrvclnk::ExchangeLink link{line_, timing_, pump_, time_, statistics_, traffic_, learnt_};
    return zrvclnk::exchange(link, request, std::span(response_).first(capacity), length_);
  }
  Bytes answer() const { return Bytes(response_.begin(), response_.begin() + length_); }
  // Time on the scripted clock, which moves only as the scripted line says:
  // the library's deadlines, never this machine's speed.
  Duration elapsed() const { return std::chrono::duration_cast<Duration>(time_.now() - start_); }

  FakeTime time_;
  ScriptedLine line_{time_};
  zrvclnk::LineTiming timing_;
  zrvclnk::NoEventPump pump_;
  zrvclnk::LinkStatistics statistics_;
  zrvclnk::TrafficLog traffic_;
  zrvclnk::AnswerTiming learnt_;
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
  const Bytes request = wire::portionRequest(0x21, wire::AreaJournalData, 1024, 0);
  const Bytes payload = wire::portionAnswer(request, Bytes(1024, 0x5A));
  const Bytes frame = frameOf(payload);
  // At 9600 baud the frame takes 1.12 s: its bytes arrive over that time, a few at a time.
  std::vector<ScriptedLine::Arrival> arrivals;
  for (std::size_t at = 0; at < frame.size(); at += 10) {
    arrivals.push_back({Duration(400 + at * 1042 / 1000),
                        Bytes(frame.begin() + static_cast<std::ptrdiff_t>(at),
                              frame.begin() + static_cast<std::ptrdiff_t>(std::min(at + 10, frame.size())))});
  }
  line_.answerWith(arrivals);
  ASSERT_EQ(send(request), LinkError::None);
  EXPECT_EQ(answer(), payload);
}

// How a broken answer ends: when the failure is certain, and nothing after.
struct BrokenAnswerCase {
  const char* name;
  Bytes line;
  bool trickles;  // a byte each millisecond, else all at once
  LinkError error;
  // The end, from the last byte on: a few characters (the drain) or a frame
  // gap, or the time the answer must have begun by.
  enum class End { Drain, FrameGap, AnswerStartLimit } end;
};

void PrintTo(const BrokenAnswerCase& c, std::ostream* out) { *out << c.name; }

Bytes withByte(Bytes bytes, std::size_t at, std::uint8_t flip) {
  bytes[at] ^= flip;
  return bytes;
}

Bytes firstBytes(Bytes bytes, std::size_t count) {
  bytes.resize(count);
  return bytes;
}

class BrokenAnswer : public RequestExchange, public ::testing::WithParamInterface<BrokenAnswerCase> {};

TEST_P(BrokenAnswer, EndsWhenItIsCertainAndTheNextRequestGoesOutAtOnce) {
  const BrokenAnswerCase& c = GetParam();
  const Duration begins = 20ms;
  std::vector<ScriptedLine::Arrival> arrivals;
  if (c.trickles) {
    for (std::size_t i = 0; i < c.line.size(); ++i) arrivals.push_back({begins + Duration(i), Bytes{c.line[i]}});
  } else {
    arrivals.push_back({begins, c.line});
  }
  const Duration lastByte = arrivals.back().after;
  line_.answerWith(arrivals);
  const Bytes request = golden("area-size-request", false);
  EXPECT_EQ(send(request), c.error);
  EXPECT_EQ(length_, 0);

  const Duration requestOnWire = timing_.transmitTime(golden("area-size-request", true).size());
  switch (c.end) {
    case BrokenAnswerCase::End::Drain:
      EXPECT_EQ(elapsed(), lastByte + timing_.drainTime());
      // 4 characters at 9600 baud, rounded up to the millisecond.
      EXPECT_EQ(timing_.drainTime(), 5ms);
      break;
    case BrokenAnswerCase::End::FrameGap: EXPECT_EQ(elapsed(), lastByte + timing_.frameGap()); break;
    case BrokenAnswerCase::End::AnswerStartLimit:
      EXPECT_EQ(elapsed(), requestOnWire + timing_.responseTimeout);
      break;
  }

  // The retry is written the moment the failure is reported, and gets its answer.
  const auto failedAt = time_.now();
  line_.answerWith({{20ms, golden("area-size-answer", true)}});
  ASSERT_EQ(send(request), LinkError::None);
  EXPECT_EQ(line_.writtenAt.back(), failedAt);
  EXPECT_EQ(answer(), golden("area-size-answer", false));
}

INSTANTIATE_TEST_SUITE_P(
    Answers, BrokenAnswer,
    ::testing::Values(
        BrokenAnswerCase{"damaged payload", withByte(golden("area-size-answer", true), 6, 0x01), false,
                         LinkError::Checksum, BrokenAnswerCase::End::Drain},
        BrokenAnswerCase{"damaged checksum, trickling", withByte(golden("area-size-answer", true), 13, 0x80), true,
                         LinkError::Checksum, BrokenAnswerCase::End::Drain},
        // Searched again, its bytes begin a frame with a start byte near the end: no reason to wait a gap.
        BrokenAnswerCase{"damaged into a start byte", withByte(golden("area-size-answer", true), 12, 0x37), true,
                         LinkError::Checksum, BrokenAnswerCase::End::Drain},
        BrokenAnswerCase{"damaged length", withByte(golden("area-size-answer", true), 1, 0x10), false,
                         LinkError::Noise, BrokenAnswerCase::End::FrameGap},
        BrokenAnswerCase{"damaged header check, trickling", withByte(golden("area-size-answer", true), 3, 0x02),
                         true, LinkError::Noise, BrokenAnswerCase::End::FrameGap},
        BrokenAnswerCase{"cut short", firstBytes(golden("area-size-answer", true), 8), false, LinkError::Noise,
                         BrokenAnswerCase::End::FrameGap},
        // Without a start byte nothing tells it from noise before a slow controller's answer.
        BrokenAnswerCase{"damaged start byte", withByte(golden("area-size-answer", true), 0, 0x0F), false,
                         LinkError::Noise, BrokenAnswerCase::End::AnswerStartLimit}),
    [](const ::testing::TestParamInfo<BrokenAnswerCase>& param) {
      std::string name = param.param.name;
      std::erase(name, ',');
      std::ranges::replace(name, ' ', '_');
      return name;
    });

TEST_F(RequestExchange, StrayBytesOfADamagedAnswerThatComeLateAreNeverTheNextAnswer) {
  const Bytes request = golden("area-size-request", false);
  // The damaged answer's header is sound; what strays after it looks like the start of another.
  const Bytes strayTail{0xA5, 0x08, 0x00, 0xF7, 0x21, 0x01};
  for (const bool nextIsAnswered : {true, false}) {
    SCOPED_TRACE(nextIsAnswered ? "the next request is answered" : "the next request is not answered");
    line_.answerWith({{20ms, withByte(golden("area-size-answer", true), 10, 0x04)}, {50ms, strayTail}});
    ASSERT_EQ(send(request), LinkError::Checksum);
    EXPECT_EQ(elapsed(), 20ms + timing_.drainTime());

    // The stray bytes arrive during the retry, just before its answer (if any).
    if (nextIsAnswered) line_.answerWith({{30ms, golden("area-size-answer", true)}});
    const LinkError retried = send(request);
    if (nextIsAnswered) {
      ASSERT_EQ(retried, LinkError::None);
      EXPECT_EQ(answer(), golden("area-size-answer", false));
    } else {
      EXPECT_EQ(retried, LinkError::Noise);
      EXPECT_EQ(length_, 0);
      for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(response_[i], 0xEE) << i;
    }
  }
}

TEST_F(RequestExchange, ALineThatNeverFallsSilentCannotHoldTheCallPastItsTimeOut) {
  const Bytes request = golden("area-portion-request", false);
  const Duration limit = timing_.exchangeTime(golden("area-portion-request", true).size(), wire::kMaxFrame) +
                         timing_.frameGap();
  struct Babble {
    const char* name;
    Bytes bytes;
  };
  for (const Babble& babble : {Babble{"noise", Bytes{0x00, 0xFF}},
                               Babble{"false headers", Bytes{0xA5, 0x13, 0x37}},
                               Babble{"damaged frames", withByte(golden("area-size-answer", true), 7, 0x01)}}) {
    SCOPED_TRACE(babble.name);
    std::vector<ScriptedLine::Arrival> arrivals;
    for (Duration at = 5ms; at < 10s; at += 3ms) arrivals.push_back({at, babble.bytes});
    line_.answerWith(std::move(arrivals));
    EXPECT_NE(send(request), LinkError::None);
    EXPECT_LE(elapsed(), limit);
    EXPECT_EQ(length_, 0);
    // The babble of this call must not leak into the next.
    time_.advanceTo(time_.now() + 10s);
  }
}

TEST_F(RequestExchange, APeerThatNeverStopsSendingCannotHoldTheCallPastItsTimeOut) {
  const Bytes request = golden("area-portion-request", false);
  const Duration limit = timing_.exchangeTime(golden("area-portion-request", true).size(), wire::kMaxFrame) +
                         timing_.frameGap();
  const Duration step = 10ms;  // a full buffer read every 10 ms
  struct Flood {
    const char* name;
    Bytes bytes;
  };
  // Bytes always waiting to be read: the line is never silent, not even for a moment.
  for (const Flood& flood : {Flood{"noise", Bytes{0x00, 0xFF}},
                             Flood{"headers of the largest frame", Bytes{0xA5, 0x2F, 0x04, 0xD4}},
                             Flood{"damaged frames", withByte(golden("area-size-answer", true), 7, 0x01)}}) {
    SCOPED_TRACE(flood.name);
    line_.floodWith(flood.bytes, step);
    EXPECT_NE(send(request), LinkError::None);
    // Past its time a request reads no more than one answer's worth of what is on hand.
    EXPECT_LE(elapsed(), limit + step * (wire::kMaxFrame / 512 + 2));
    EXPECT_EQ(length_, 0);
    line_.stopFlood();
  }
}

// The host's events ran long: a second goes by in a single turn.
class StallingPump final : public zrvclnk::EventPump {
 public:
  explicit StallingPump(FakeTime& time) : time_(time) {}
  bool active() const override { return true; }
  void pump() override { time_.advanceTo(time_.now() + 1s); }

 private:
  FakeTime& time_;
};

TEST_F(RequestExchange, AnAnswerThatCameWhileTheHostsEventsRanLongIsTaken) {
  // The answer is on the line well within its time, but the library reads
  // its last parts only after the host's events held it past the deadline.
  const Bytes line = golden("area-portion-answer", true);
  std::vector<ScriptedLine::Arrival> arrivals;
  for (std::size_t at = 0; at < line.size(); at += 4) {
    arrivals.push_back({Duration(20 + at), Bytes(line.begin() + static_cast<std::ptrdiff_t>(at),
                                                 line.begin() + static_cast<std::ptrdiff_t>(std::min(at + 4, line.size())))});
  }
  line_.answerWith(std::move(arrivals));
  StallingPump stalling(time_);
  zrvclnk::ExchangeLink link{line_, timing_, stalling, time_, statistics_, traffic_, learnt_};
  ASSERT_EQ(zrvclnk::exchange(link, golden("area-portion-request", false), response_, length_), LinkError::None);
  EXPECT_EQ(answer(), golden("area-portion-answer", false));
}

TEST_F(RequestExchange, AnAnswerLargerThanTheBufferIsRefusedAndNothingIsWrittenPastIt) {
  line_.answerWith({{20ms, golden("area-portion-answer", true)}});
  EXPECT_EQ(send(golden("area-portion-request", false), 12), LinkError::AnswerTooLarge);
  EXPECT_EQ(length_, 0);
  for (std::size_t i = 12; i < response_.size(); ++i) ASSERT_EQ(response_[i], 0xEE) << i;
  EXPECT_EQ(statistics_.oversized, 1U);
}

// The waits the link learns, through the exchange: once it knows how soon
// its controller answers, silence costs about that; never more than the
// settings allow. Each portion asked is another, as in a read.
class LearntWaits : public RequestExchange {
 protected:
  Bytes nextRequest() { return wire::portionRequest(0x21, wire::AreaJournalData, 16, 16 * asked_++); }
  Duration requestOnWire() const { return timing_.transmitTime(wire::encodeFrame(nextRequestShape()).size()); }
  Duration settingsAllow() const { return timing_.firstByteTime(wire::encodeFrame(nextRequestShape()).size()); }

  // Sends `request`, which the controller answers after `turnaround`, its
  // frame in two pieces.
  LinkError answeredAfter(Duration turnaround, const Bytes& request) {
    const Bytes frame = frameOf(wire::portionAnswer(request, Bytes(16, 0x5A)));
    line_.answerWith({{requestOnWire() + turnaround, Bytes(frame.begin(), frame.begin() + 10)},
                      {requestOnWire() + turnaround + 2ms, Bytes(frame.begin() + 10, frame.end())}});
    return send(request);
  }
  void learn(Duration turnaround) {
    for (int i = 0; i < 20; ++i) ASSERT_EQ(answeredAfter(turnaround, nextRequest()), LinkError::None);
  }
  // What a silent attempt takes: the wait for the answer and the silence after it.
  zrvclnk::Clock::duration silentAttempt() const {
    return learnt_.answerWait(nextRequestShape(), settingsAllow()) + learnt_.frameGap(timing_);
  }

 private:
  static Bytes nextRequestShape() { return wire::portionRequest(0x21, wire::AreaJournalData, 16, 0); }
  std::uint32_t asked_ = 0;
};

TEST_F(LearntWaits, ASilentAttemptCostsTheLearntWaitNotTheResponseTime) {
  EXPECT_EQ(send(nextRequest()), LinkError::Timeout);
  EXPECT_EQ(elapsed(), settingsAllow() + timing_.frameGap()) << "nothing learnt yet";
  learn(8ms);
  EXPECT_EQ(statistics_.lastTurnaround, 8ms);
  EXPECT_EQ(statistics_.answerWait, 8ms + zrvclnk::kLearntWaitMargin);

  const auto expected = silentAttempt();
  EXPECT_EQ(send(nextRequest()), LinkError::Timeout);
  EXPECT_EQ(elapsed(), expected);
  EXPECT_LT(elapsed(), (settingsAllow() + timing_.frameGap()) / 5);
}

TEST_F(LearntWaits, ASilentControllerNeverWaitsLongerThanTheSettingsAllow) {
  learn(8ms);
  const Bytes request = nextRequest();
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(send(request), LinkError::Timeout);
    EXPECT_LE(elapsed(), settingsAllow() + timing_.frameGap());
  }
  EXPECT_EQ(elapsed(), settingsAllow() + learnt_.frameGap(timing_)) << "the wait doubled up to the response time";
}

TEST_F(LearntWaits, AControllerThatBecomesSlowerIsFollowedAfterAFewTimeOuts) {
  learn(8ms);
  // From now on it takes 400 ms of the 500 the settings allow, and answers
  // every request it hears, the timed-out ones too.
  int timeouts = 0;
  for (int portion = 0; portion < 10; ++portion) {
    const Bytes request = nextRequest();
    LinkError result = LinkError::Timeout;
    for (int attempt = 0; attempt < 10 && result != LinkError::None; ++attempt) {
      result = answeredAfter(400ms, request);
      timeouts += result == LinkError::Timeout ? 1 : 0;
    }
    ASSERT_EQ(result, LinkError::None) << "portion " << portion;
  }
  EXPECT_LE(timeouts, 5);
  EXPECT_EQ(learnt_.measuredFirstByte(nextRequest()), requestOnWire() + 400ms);
}

TEST_F(LearntWaits, AnAnswerThatBeganInTimeMayTakeWhatTheSettingsAllowToComeWhole) {
  learn(8ms);
  // 1024 bytes at 9600 baud take 1.1 s on the wire, far past the learnt
  // start; they come a few at a time, as over a USB adapter.
  const Bytes request = wire::portionRequest(0x21, wire::AreaJournalData, 1024, 0);
  const Bytes payload = wire::portionAnswer(request, Bytes(1024, 0x5A));
  const Bytes frame = frameOf(payload);
  std::vector<ScriptedLine::Arrival> arrivals;
  for (std::size_t at = 0; at < frame.size(); at += 10) {
    arrivals.push_back({requestOnWire() + 8ms + Duration(at * 1042 / 1000),
                        Bytes(frame.begin() + static_cast<std::ptrdiff_t>(at),
                              frame.begin() + static_cast<std::ptrdiff_t>(std::min(at + 10, frame.size())))});
  }
  line_.answerWith(arrivals);
  ASSERT_EQ(send(request), LinkError::None);
  EXPECT_EQ(answer(), payload);
}

struct RefusalCase {
  std::uint8_t wireCode;
  LinkError error;
};

class ControllerRefusal : public RequestExchange, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(ControllerRefusal, MapsToItsOwnCode) {
  const Bytes request = golden("error-request", false);
  line_.answerWith({{20ms, frameOf(wire::errorAnswer(request, wire::ErrorCode{GetParam().wireCode}))}});
  EXPECT_EQ(send(request), GetParam().error);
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

using zrvclnk::testing::CountingPump;

TEST(RequestExchangePumping, TheHostsEventsRunWhileALongAnswerTrickles) {
  FakeTime time;
  ScriptedLine line{time};
  zrvclnk::LineTiming timing;
  timing.baud = 9600;
  CountingPump pump;
  zrvclnk::LinkStatistics statistics;
  zrvclnk::TrafficLog traffic;
  zrvclnk::AnswerTiming learnt;
  // A 1024-byte portion at 9600 baud: about a byte each millisecond for a second.
  const Bytes request = wire::portionRequest(0x21, wire::AreaJournalData, 1024, 0);
  const Bytes payload = wire::portionAnswer(request, Bytes(1024, 0x5A));
  const Bytes frame = wire::encodeFrame(payload);
  std::vector<ScriptedLine::Arrival> arrivals;
  for (std::size_t i = 0; i < frame.size(); ++i) arrivals.push_back({Duration(10 + i), Bytes{frame[i]}});
  line.answerWith(std::move(arrivals));

  std::array<std::uint8_t, wire::kMaxPayload> response{};
  std::uint16_t length = 0;
  zrvclnk::ExchangeLink link{line, timing, pump, time, statistics, traffic, learnt};
  ASSERT_EQ(zrvclnk::exchange(link, request, response, length), LinkError::None);
  EXPECT_EQ(length, payload.size());
  // At most a slice between two turns of the host's events.
  EXPECT_GE(pump.count, static_cast<int>(frame.size() / zrvclnk::kPumpSlice.count()) - 1);
}

}  // namespace
