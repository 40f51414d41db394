// The timing a link learns from its answers, and the waits it then uses.
#include <gtest/gtest.h>

#include "wire/payloads.h"
#include "zrvclnk/answer_timing.h"

namespace {

using namespace std::chrono_literals;
using zrvclnk::AnswerTiming;
using zrvclnk::Clock;
using zrvclnk::ExchangeTiming;
using zrvclnk::LinkError;

// Two requests of different kinds, so that a test can teach the timing with one and check that the
// other still waits the full ceiling.
const auto kPortion = wire::portionRequest(33, wire::AreaJournalData, 1024, 0);
const auto kSize = wire::areaSizeRequest(33, wire::AreaJournalData);
// High enough to leave the learnt waits of 300 ms and 500 ms below visible, low enough to cap 800
// ms and its deviations.
constexpr Clock::duration kCeiling = 1000ms;

// The default gap of 1 ms makes each such answer one that came in pieces, so it teaches the frame
// gap as well as the answer wait. An answer in one piece is built by leaving longestGap unset.
ExchangeTiming answeredAfter(Clock::duration firstByte, Clock::duration longestGap = 1ms) {
  ExchangeTiming timing;
  timing.firstByte = firstByte;
  timing.longestGap = longestGap;
  return timing;
}

ExchangeTiming failedWith(LinkError result, bool frameCut = false) {
  ExchangeTiming timing;
  timing.result = result;
  timing.answerLate = result == LinkError::Timeout;
  timing.frameCut = frameCut;
  return timing;
}

// At this rate ten characters take under 1 ms, so the floor by character time does not hide the
// learnt gap.
zrvclnk::LineTiming line115200() {
  zrvclnk::LineTiming line;
  line.baud = 115200;
  return line;
}

TEST(AnswerTiming, WaitsWhatTheSettingsAllowUntilSomethingIsMeasured) {
  const AnswerTiming timing;
  EXPECT_EQ(timing.answerWait(kPortion, kCeiling), kCeiling);
  EXPECT_EQ(timing.frameGap(line115200()), 100ms);
}

TEST(AnswerTiming, FollowsTheMeasuredAnswerStartWithAMargin) {
  AnswerTiming timing;
  for (int i = 0; i < 40; ++i) timing.exchangeEnded(kPortion, answeredAfter(5ms));
  // A steady 5 ms: no deviation left, the margin for a late wake-up on top.
  EXPECT_EQ(timing.answerWait(kPortion, kCeiling), 5ms + zrvclnk::kLearntWaitMargin);
  // The gap is learnt from the same exchanges: the helper's 1 ms pause plus the margin replaces
  // the 100 ms used before.
  EXPECT_EQ(timing.frameGap(line115200()), 1ms + zrvclnk::kLearntWaitMargin);
  EXPECT_EQ(timing.measuredFirstByte(kPortion), 5ms);
  // Another kind of request has learnt nothing yet.
  EXPECT_EQ(timing.answerWait(kSize, kCeiling), kCeiling);
}

TEST(AnswerTiming, ASlowAnswerGetsAQuarterOfItsTimeOnTop) {
  AnswerTiming timing;
  for (int i = 0; i < 40; ++i) timing.exchangeEnded(kPortion, answeredAfter(400ms));
  // 400 ms and a quarter of it, 100 ms. The fixed margin is not added as well; the larger
  // allowance counts.
  EXPECT_EQ(timing.answerWait(kPortion, kCeiling), 500ms);
}

TEST(AnswerTiming, AFirstMeasurementLeavesRoomForHowMuchItMayVary) {
  AnswerTiming timing;
  timing.exchangeEnded(kPortion, answeredAfter(100ms));
  // Mean 100 ms and a deviation of half of it: four deviations on top.
  EXPECT_EQ(timing.answerWait(kPortion, kCeiling), 300ms);
  timing.exchangeEnded(kPortion, answeredAfter(300ms));
  // The second answer raises both mean and deviation. Only a lower bound is checked, which leaves
  // the smoothing weights free.
  EXPECT_GT(timing.answerWait(kPortion, kCeiling), 300ms);
}

TEST(AnswerTiming, DoublesAfterEachTimeOutNeverAboveTheCeilingAndStartsAfreshAfterSeveral) {
  AnswerTiming timing;
  for (int i = 0; i < 40; ++i) timing.exchangeEnded(kPortion, answeredAfter(5ms));
  const Clock::duration learnt = timing.answerWait(kPortion, kCeiling);
  std::vector<Clock::duration> waits;
  // The wait is read after each failure, so waits[0] follows one time-out and waits[1] two.
  for (int i = 0; i < 7; ++i) {
    timing.exchangeEnded(kPortion, failedWith(LinkError::Timeout));
    waits.push_back(timing.answerWait(kPortion, kCeiling));
  }
  EXPECT_EQ(waits[0], 2 * learnt);
  EXPECT_EQ(waits[1], 4 * learnt);
  EXPECT_EQ(waits.back(), kCeiling);
  // The answer to the repeated request tells nothing; the next request's
  // answer is measured, and the old measurements no longer count.
  timing.exchangeEnded(kPortion, answeredAfter(800ms));
  EXPECT_EQ(timing.answerWait(kPortion, kCeiling), kCeiling);
  timing.exchangeEnded(kPortion, answeredAfter(800ms));
  // Exactly 800 ms: the measurement starts a new mean instead of being blended with the forty of 5
  // ms.
  EXPECT_EQ(timing.measuredFirstByte(kPortion), 800ms);
  EXPECT_EQ(timing.answerWait(kPortion, kCeiling), kCeiling) << "800 ms and four deviations of 400 ms";
}

TEST(AnswerTiming, TakesNoMeasurementFromTheExchangeAfterARetriedFailure) {
  // After each of these failures the answer to the failed request may still arrive and be taken
  // for the next one's.
  for (const LinkError failure : {LinkError::Timeout, LinkError::Checksum, LinkError::Noise, LinkError::WrongAddress}) {
    SCOPED_TRACE(zrvclnk::toCode(failure));
    AnswerTiming timing;
    timing.exchangeEnded(kPortion, answeredAfter(5ms));
    timing.exchangeEnded(kPortion, failedWith(failure));
    // An answer this late would be the failed request's.
    timing.exchangeEnded(kPortion, answeredAfter(2ms));
    // Just one exchange is skipped: the first 2 ms answer leaves the mean at 5 ms, the second
    // pulls it down.
    EXPECT_EQ(timing.measuredFirstByte(kPortion), 5ms);
    timing.exchangeEnded(kPortion, answeredAfter(2ms));
    EXPECT_LT(timing.measuredFirstByte(kPortion), 5ms);
  }
  // A refusal is an answer: nothing of it is still on its way.
  AnswerTiming timing;
  timing.exchangeEnded(kPortion, answeredAfter(5ms));
  timing.exchangeEnded(kPortion, failedWith(LinkError::RefusedOffset));
  timing.exchangeEnded(kPortion, answeredAfter(2ms));
  EXPECT_LT(timing.measuredFirstByte(kPortion), 5ms);
}

TEST(AnswerTiming, TheFrameGapStaysBetweenTenCharactersAndTheLinksOwnAndDoublesAfterACut) {
  AnswerTiming timing;
  // A measured gap of 0 ms still counts as a measurement, so the learnt gap becomes the margin
  // alone.
  for (int i = 0; i < 40; ++i) timing.exchangeEnded(kPortion, answeredAfter(5ms, 0ms));
  zrvclnk::LineTiming slow;
  slow.baud = 300;  // ten characters: 334 ms, more than the link's 100 ms
  EXPECT_EQ(timing.frameGap(slow), slow.frameGap());
  const zrvclnk::LineTiming fast = line115200();
  EXPECT_EQ(timing.frameGap(fast), zrvclnk::kLearntWaitMargin);
  timing.exchangeEnded(kPortion, failedWith(LinkError::Noise, true));
  EXPECT_EQ(timing.frameGap(fast), 2 * zrvclnk::kLearntWaitMargin);
  // With the one above, six cuts in a row: the doubling ends at the link's own gap.
  for (int i = 0; i < 5; ++i) timing.exchangeEnded(kPortion, failedWith(LinkError::Noise, true));
  EXPECT_EQ(timing.frameGap(fast), fast.frameGap());
}

TEST(AnswerTiming, KeepsTheLinksOwnGapUntilSeveralAnswersCameInPieces) {
  AnswerTiming timing;
  ExchangeTiming inOnePiece;
  inOnePiece.firstByte = 5ms;
  for (int i = 0; i < 40; ++i) timing.exchangeEnded(kPortion, inOnePiece);
  EXPECT_EQ(timing.frameGap(line115200()), 100ms) << "an answer in one piece shows no pause";
  // The forty answers in one piece do not count towards the number needed: seven in pieces change
  // nothing, the eighth switches to the learnt gap.
  for (int i = 0; i < 7; ++i) timing.exchangeEnded(kPortion, answeredAfter(5ms, 2ms));
  EXPECT_EQ(timing.frameGap(line115200()), 100ms);
  timing.exchangeEnded(kPortion, answeredAfter(5ms, 2ms));
  EXPECT_LT(timing.frameGap(line115200()), 100ms);
}

TEST(AnswerTiming, LearnsALimitedNumberOfKinds) {
  AnswerTiming timing;
  // Each object number makes a kind of its own, so this offers far more kinds than are kept.
  for (std::uint16_t object = 0; object < 1000; ++object) {
    const auto request = wire::objectReadRequest(33, object, 4);
    timing.exchangeEnded(request, answeredAfter(5ms));
  }
  // One 5 ms answer has four deviations of 10 ms, yet the margin decides, being no smaller. Object
  // 0 is still known while 999 is not: once full, the earlier kinds stay and a new one simply
  // waits the ceiling.
  EXPECT_EQ(timing.answerWait(wire::objectReadRequest(33, 0, 4), kCeiling), 5ms + zrvclnk::kLearntWaitMargin);
  EXPECT_EQ(timing.answerWait(wire::objectReadRequest(33, 999, 4), kCeiling), kCeiling);
}

}  // namespace
