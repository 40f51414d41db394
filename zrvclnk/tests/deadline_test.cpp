/*
 * Checks deadline and serial line timing arithmetic without any real waiting. A hand-moved clock
 * is handed to each Deadline, which goes on reading it, so moving the clock changes what the
 * deadline and its slices report. The clock has to outlive them and is therefore declared first.
 * The timing tests compare whole milliseconds, where a started millisecond counts as a full one.
 */
#include <gtest/gtest.h>

#include "wire/frame_codec.h"
#include "zrvclnk/deadline.h"

namespace {

using namespace std::chrono_literals;
using zrvclnk::Clock;
using zrvclnk::Deadline;
using zrvclnk::Duration;
using zrvclnk::LineTiming;

class FakeTime final : public zrvclnk::TimeSource {
 public:
  Clock::time_point now() const override { return now_; }
  void advance(Clock::duration by) { now_ += by; }

 private:
  Clock::time_point now_{};
};

TEST(Deadline, TimeLeftShrinksWithTheClockAndNeverGoesNegative) {
  FakeTime time;
  const Deadline deadline(time, Duration(100));
  EXPECT_EQ(deadline.remaining(), 100ms);
  time.advance(30ms);
  EXPECT_EQ(deadline.remaining(), 70ms);
  EXPECT_FALSE(deadline.expired());
  time.advance(70ms);
  EXPECT_TRUE(deadline.expired());
  time.advance(1s);
  EXPECT_EQ(deadline.remaining(), Clock::duration::zero());
  EXPECT_EQ(deadline.remainingPollMs(), 0);
}

TEST(Deadline, PollTimeRoundsUpSoAWaitNeverSpins) {
  FakeTime time;
  const Deadline deadline(time, Duration(5));
  // Of the 5 ms, 0.1 ms is left. Rounded down it would be a poll time of 0, which returns at once
  // and turns the wait into a busy loop.
  time.advance(4900us);
  EXPECT_EQ(deadline.remainingPollMs(), 1);
}

TEST(Deadline, SliceEndsAtTheEarlierOfTheSliceAndTheDeadline) {
  FakeTime time;
  const Deadline deadline(time, Duration(50));
  EXPECT_EQ(deadline.slice(Duration(20)).remaining(), 20ms);
  time.advance(40ms);
  EXPECT_EQ(deadline.slice(Duration(20)).remaining(), 10ms);
  EXPECT_EQ(deadline.notAfter(time.now() + 3ms).remaining(), 3ms);
  EXPECT_EQ(deadline.notAfter(time.now() + 1s).remaining(), 10ms);
}

struct TimingCase {
  unsigned baud;
  unsigned bits;
  std::size_t bytes;
  long long expectedMs;
};

void PrintTo(const TimingCase& c, std::ostream* out) { *out << c.bytes << " bytes at " << c.baud; }

class TransmitTime : public ::testing::TestWithParam<TimingCase> {};

TEST_P(TransmitTime, IsBitsOverBaudRoundedUp) {
  const TimingCase c = GetParam();
  LineTiming timing;
  timing.baud = c.baud;
  timing.bitsPerCharacter = c.bits;
  EXPECT_EQ(timing.transmitTime(c.bytes).count(), c.expectedMs);
}

// 96 characters of 11 bits at 9600 baud take exactly 110 ms, and an exact result gains nothing
// from the rounding. One character of 10 bits at 300 baud takes 33.3 ms and gives 34.
INSTANTIATE_TEST_SUITE_P(Lines, TransmitTime,
                         ::testing::Values(TimingCase{9600, 10, wire::kMaxFrame, 1122},  // largest frame at 9600 8N1
                                           TimingCase{9600, 10, 0, 0}, TimingCase{9600, 11, 96, 110},
                                           TimingCase{115200, 10, wire::kMaxFrame, 94}, TimingCase{300, 10, 1, 34}));

TEST(LineTiming, ExchangeIsRequestThenResponseTimeThenAnswer) {
  LineTiming timing;
  timing.baud = 9600;
  timing.responseTimeout = Duration(500);
  EXPECT_EQ(timing.firstByteTime(16), Duration(17 + 500));
  EXPECT_EQ(timing.exchangeTime(16, wire::kMaxFrame), Duration(17 + 500 + 1122));
}

TEST(LineTiming, FrameGapIsTenCharactersButAtLeastTheLinksFloor) {
  LineTiming timing;
  timing.baud = 9600;
  // Ten characters take 10.4 ms at 9600 baud, so the floor decides, 100 ms unless set. At 300 baud
  // they take 333.3 ms and outweigh either floor.
  EXPECT_EQ(timing.frameGap(), Duration(100));
  timing.baud = 300;
  EXPECT_EQ(timing.frameGap(), Duration(334));
  timing.gapFloor = Duration(20);
  EXPECT_EQ(timing.frameGap(), Duration(334));
  timing.baud = 9600;
  EXPECT_EQ(timing.frameGap(), Duration(20));
}

TEST(LineTiming, DrainAfterADamagedAnswerIsFourCharactersButAtLeast2Ms) {
  LineTiming timing;
  timing.baud = 115200;
  // Four characters take 0.35 ms at 115200 baud, below the 2 ms floor, and 4.17 ms at 9600, which
  // rounds up to 5.
  EXPECT_EQ(timing.drainTime(), Duration(2));
  timing.baud = 9600;
  EXPECT_EQ(timing.drainTime(), Duration(5));
  timing.baud = 300;
  EXPECT_EQ(timing.drainTime(), Duration(134));
}

}  // namespace
