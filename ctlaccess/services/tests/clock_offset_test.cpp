// The clock offset estimator against a scripted controller on a fake clock:
// each read is sent when the estimator asks, takes its scripted round trip,
// and shows the whole second the controller's clock had at a moment within it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ostream>
#include <set>

#include "ctlaccess/services/clock_offset.h"
#include "ctlaccess/services/tests/services_fixture.h"
#include "link/zrvclnk_api.h"
#include "wire/payloads.h"

namespace {

using ctlaccess::ClockOffsetEstimator;
using ctlaccess::ClockRead;
using servicestest::Bytes;

struct OffsetCase {
  const char* name;
  double offset;         // the controller's true offset
  double start;          // the local time the measurement starts at
  double roundTrip;      // of every read but the odd ones below
  double sampledAt;      // where in its round trip the controller reads its clock, 0..1
  std::set<int> failing;  // reads (from 0) that fail
  int slowRead = -1;     // a read that takes `slowRoundTrip`
  double slowRoundTrip = 0;
  // What the estimate must at least reach: about a round trip in two seconds,
  // more where one read took much of them.
  double worstUncertainty;
};

std::ostream& operator<<(std::ostream& out, const OffsetCase& c) { return out << c.name; }

class ClockOffsetEstimate : public ::testing::TestWithParam<OffsetCase> {};

TEST_P(ClockOffsetEstimate, BracketsTheTrueOffsetWithinTheTimeItMayTake) {
  const OffsetCase& c = GetParam();
  ClockOffsetEstimator estimator;
  double now = c.start;
  int read = 0;
  for (auto at = estimator.nextReadAt(now); at; at = estimator.nextReadAt(now), ++read) {
    ASSERT_GE(*at, now - 1e-9) << "a read is never asked for in the past";
    now = *at;
    const double roundTrip = read == c.slowRead ? c.slowRoundTrip : c.roundTrip;
    ClockRead scripted{now, now + roundTrip, std::nullopt};
    if (!c.failing.contains(read)) {
      scripted.shown = static_cast<int64_t>(std::floor(now + c.sampledAt * roundTrip + c.offset));
    }
    now += roundTrip;
    estimator.add(scripted);
  }
  const auto result = estimator.result();
  ASSERT_TRUE(result);
  EXPECT_LE(std::abs(result->offset - c.offset), result->uncertainty + 1e-9)
      << "offset " << result->offset << " ± " << result->uncertainty;
  EXPECT_LE(result->uncertainty, c.worstUncertainty);
  EXPECT_LE(now - c.start, 2.0 + 1e-9) << "it takes at most two seconds";
  EXPECT_LE(read, 16);
  EXPECT_EQ(result->failedReads, static_cast<int>(c.failing.size()));
  EXPECT_GE(result->at, c.start);
  EXPECT_LE(result->at, now);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClockOffsetEstimate,
    ::testing::Values(
        OffsetCase{"ahead_2_5", 2.5, 1000.37, 0.02, 0.5, {}, -1, 0, 0.032},
        OffsetCase{"behind_0_3", -0.3, 1000.02, 0.02, 0.9, {}, -1, 0, 0.032},
        OffsetCase{"ahead_just_past_the_second", 7.001, 1000.5, 0.01, 0.1, {}, -1, 0, 0.016},
        OffsetCase{"a_read_that_fails", 2.5, 1000.37, 0.02, 0.5, {2}, -1, 0, 0.032},
        OffsetCase{"the_first_read_fails", -0.3, 1000.8, 0.02, 0.3, {0}, -1, 0, 0.032},
        OffsetCase{"a_long_round_trip", 2.5, 1000.37, 0.02, 0.7, {}, 1, 0.6, 0.07},
        OffsetCase{"a_slow_line", 2.5, 1000.37, 0.15, 0.5, {}, -1, 0, 0.24}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(ClockOffsetEstimator, GivesNothingWithoutAnAnswerAndStopsAfterTwoSeconds) {
  ClockOffsetEstimator estimator;
  double now = 500.0;
  int reads = 0;
  for (auto at = estimator.nextReadAt(now); at; at = estimator.nextReadAt(now), ++reads) {
    now = *at + 0.3;
    estimator.add({*at, now, std::nullopt});
  }
  EXPECT_FALSE(estimator.result());
  EXPECT_LE(now - 500.0, 2.0);
  EXPECT_GT(reads, 1);
}

TEST(ClockOffsetEstimator, StartsAfreshWhenTheClockIsSetMeanwhile) {
  ClockOffsetEstimator estimator;
  estimator.add({100.0, 100.02, 110});  // 10 s ahead
  estimator.add({100.5, 100.52, 50});   // then set 50 s back
  const auto result = estimator.result();
  ASSERT_TRUE(result);
  EXPECT_NEAR(result->offset, -50.0, 0.52);
  EXPECT_EQ(result->failedReads, 1);
}

TEST(ClockOffsetEstimator, ReadsTheControllersFieldsAsCivilSeconds) {
  wire::ControllerDateTime value;
  value.second = 5;
  value.minute = 4;
  value.hour = 3;
  value.day = 2;
  value.month = 1;
  value.year = 1970;
  EXPECT_EQ(ctlaccess::CivilSecondsOf(value), 86400 + 3 * 3600 + 4 * 60 + 5);
  value.month = 13;
  EXPECT_FALSE(ctlaccess::CivilSecondsOf(value));
  value.month = 2;
  value.day = 30;
  EXPECT_FALSE(ctlaccess::CivilSecondsOf(value));
}

// The operation on a scripted controller whose clock is 2.5 s ahead of a
// fake local clock that each request moves on by its round trip.
class MeasureClockOffsetTest : public servicestest::ServicesTest, public ctlaccess::LocalClock {
 protected:
  ctlaccess::CivilSeconds now() override { return time_; }
  void waitUntil(ctlaccess::CivilSeconds moment) override { time_ = std::max(time_, moment); }

  void scriptController(int refusedRead) {
    scripted::script().controller = [this, refusedRead](const Bytes& frame) -> scripted::Answer {
      time_ += kRoundTrip / 2;
      const int read = reads_++;
      const double shown = std::floor(time_ + kOffset);
      time_ += kRoundTrip / 2;
      // The link library's code for the controller's error code 1 is the
      // first of its refusals; this one is "no such object".
      constexpr auto kNoSuchObject = static_cast<int>(wire::ErrorCode::UnknownAreaOrObject);
      if (read == refusedRead) return {ZRV_ERR_REFUSED_LAST + 1 - kNoSuchObject, {}};
      const auto civil = std::chrono::sys_seconds{std::chrono::seconds{static_cast<long long>(shown)}};
      const auto date = std::chrono::floor<std::chrono::days>(civil);
      const std::chrono::year_month_day ymd{date};
      const std::chrono::hh_mm_ss clock{civil - date};
      wire::ControllerDateTime value;
      value.second = static_cast<uint8_t>(clock.seconds().count());
      value.minute = static_cast<uint8_t>(clock.minutes().count());
      value.hour = static_cast<uint8_t>(clock.hours().count());
      value.day = static_cast<uint8_t>(static_cast<unsigned>(ymd.day()));
      value.month = static_cast<uint8_t>(static_cast<unsigned>(ymd.month()));
      value.year = static_cast<uint16_t>(static_cast<int>(ymd.year()));
      const auto bytes = value.toBytes();
      return objectAnswer(frame, Bytes(bytes.begin(), bytes.end()));
    };
  }

  static constexpr double kRoundTrip = 0.03;
  static constexpr double kOffset = 2.5;
  double time_ = 1'718'000'000.42;  // June 2024
  int reads_ = 0;
};

TEST_F(MeasureClockOffsetTest, GivesTheOffsetAndLeavesOutALaterReadThatFailsUnseen) {
  scriptController(2);
  const auto measured = ctlaccess::MeasureClockOffset(state_, *this);
  ASSERT_TRUE(measured) << measured.failure().text.toStdString();
  EXPECT_LE(std::abs(measured->offset - kOffset), measured->uncertainty);
  EXPECT_LE(measured->uncertainty, 2.5 * kRoundTrip);
  EXPECT_EQ(measured->failedReads, 1);
  EXPECT_TRUE(boxes_.shown.empty()) << "a later read's failure is not the user's to answer";
  EXPECT_EQ(state_.link.Busy, 0);
  EXPECT_GT(measured->atUtc.toSecsSinceEpoch(), 0);
}

TEST_F(MeasureClockOffsetTest, AFirstReadThatFailsIsTheMeasurementsFailureAsTheClockReadShowsIt) {
  scriptController(0);
  const auto measured = ctlaccess::MeasureClockOffset(state_, *this);
  ASSERT_FALSE(measured);
  EXPECT_EQ(measured.failure().kind, ctlaccess::FailureClass::Refused);
  EXPECT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(reads_, 1);
}

}  // namespace
