#include "ctlaccess/core/portion_sizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "ctlaccess/core/link_panel.h"

namespace {

using ctlaccess::AdaptivePortionSize;
using ctlaccess::PortionReport;

constexpr double kCharacter = 10.0 / 115200;

// A line at 115200 baud. A serial line carries the request's 16 bytes at the
// baud rate and adds the controller's turnaround; a device server takes the
// request at once, so an attempt is the answer's bytes alone. Where the
// library lets the line settle after a damaged answer, that answer costs
// more than a whole one.
struct LineKind {
  const char* name;
  bool rateKnown;      // the sizer is told the character time, or measures it
  int requestCharacters;
  double turnaround;
  double damagedExtra = 0;
};

// The portions the sizer asks for, read on such a line that damages each byte
// of an answer with chance `byteDamage`, reported as the portion loop reports
// them.
class SimulatedLine {
 public:
  explicit SimulatedLine(const LineKind& kind) : kind_(kind) {}

  double attemptSeconds(uint16_t size) const {
    return (size + 16 + kind_.requestCharacters) * kCharacter + kind_.turnaround;
  }
  // What the line truly yields at `size`, in bytes a second: a whole
  // portion takes 1/whole attempts, 1/whole - 1 of them damaged.
  double goodput(uint16_t size, double byteDamage) const {
    const double whole = std::pow(1 - byteDamage, size + 16);
    return size * whole / (attemptSeconds(size) + kind_.damagedExtra * (1 - whole));
  }

  void read(AdaptivePortionSize& sizer, int portions, double byteDamage) {
    for (int i = 0; i < portions; ++i) {
      const uint16_t size = sizer.nextPortionSize();
      const double whole = std::pow(1 - byteDamage, size + 16);
      PortionReport report{size, 0, 0, true, 0};
      while (std::bernoulli_distribution(whole)(random_) == false) ++report.damagedAttempts;
      report.seconds = (report.damagedAttempts + 1) * attemptSeconds(size) + report.damagedAttempts * kind_.damagedExtra;
      sizer.portionRead(report);
      sizes.push_back(size);
    }
  }
  int changesSince(std::size_t from) const {
    int changes = 0;
    for (std::size_t i = from + 1; i < sizes.size(); ++i) changes += sizes[i] != sizes[i - 1] ? 1 : 0;
    return changes;
  }
  std::size_t firstChange() const {
    const auto changed = std::adjacent_find(sizes.begin(), sizes.end(), std::not_equal_to<>());
    return changed == sizes.end() ? sizes.size() : static_cast<std::size_t>(changed - sizes.begin()) + 1;
  }

  std::vector<uint16_t> sizes;

 private:
  LineKind kind_;
  std::mt19937 random_{11};
};

class AdaptivePortionSizeTest : public ::testing::TestWithParam<LineKind> {
 protected:
  AdaptivePortionSize sizer_{ctlaccess::PortionSizes, GetParam().rateKnown ? kCharacter : 0.0};
  SimulatedLine line_{GetParam()};
};

TEST_P(AdaptivePortionSizeTest, AClearLineKeepsTheLargestSize) {
  line_.read(sizer_, 400, 0);
  EXPECT_EQ(sizer_.nextPortionSize(), 1024);
  EXPECT_EQ(line_.changesSince(0), 0);
}

TEST_P(AdaptivePortionSizeTest, ShrinksUnderDamageAndHoldsSteadyAtAConstantRate) {
  line_.read(sizer_, 300, 1e-3);
  EXPECT_LE(sizer_.nextPortionSize(), 512) << "at 1e-3 a 1024-byte answer is damaged two times in three";
  EXPECT_GE(sizer_.nextPortionSize(), 128);
  EXPECT_NEAR(sizer_.byteDamageRate(), 1e-3, 5e-4);
  const std::size_t settled = line_.sizes.size();
  line_.read(sizer_, 600, 1e-3);
  EXPECT_LE(line_.changesSince(settled), 2) << "no swinging at a constant rate";
}

// Where it settles is where the line pays best, whatever the line adds to
// each attempt; and a line that damages most long answers is left at once.
TEST_P(AdaptivePortionSizeTest, SettlesWhereTheLinePaysBestAndLeavesAHeavilyDamagedSizeSoon) {
  for (const double byteDamage : {3e-4, 1e-3, 3e-3}) {
    SCOPED_TRACE(byteDamage);
    AdaptivePortionSize sizer(ctlaccess::PortionSizes, GetParam().rateKnown ? kCharacter : 0.0);
    SimulatedLine line(GetParam());
    line.read(sizer, 600, byteDamage);
    double best = 0;
    for (const uint16_t size : ctlaccess::PortionSizes) best = std::max(best, line.goodput(size, byteDamage));
    EXPECT_GE(line.goodput(sizer.nextPortionSize(), byteDamage), 0.95 * best) << sizer.nextPortionSize();
    if (byteDamage >= 1e-3) {
      EXPECT_LT(line.firstChange(), 8u) << "sooner than a small margin is followed";
    }
  }
}

// Without a fixed time per attempt (a device server), 512 is within 2 % of
// 1024 on a clean line, so growing back means to where the clean line pays.
TEST_P(AdaptivePortionSizeTest, GrowsBackWhenTheDamageStops) {
  line_.read(sizer_, 300, 1e-3);
  const uint16_t damagedSize = sizer_.nextPortionSize();
  ASSERT_LT(damagedSize, 1024);
  line_.read(sizer_, 400, 0);
  EXPECT_GT(sizer_.nextPortionSize(), damagedSize);
  EXPECT_GE(line_.goodput(sizer_.nextPortionSize(), 0), 0.95 * line_.goodput(1024, 0));
}

TEST_P(AdaptivePortionSizeTest, SilenceIsNoNoise) {
  for (int i = 0; i < 200; ++i) {
    const uint16_t size = sizer_.nextPortionSize();
    sizer_.portionRead({size, 0, 3, true, 3.5});
  }
  EXPECT_EQ(sizer_.nextPortionSize(), 1024);
  EXPECT_EQ(sizer_.byteDamageRate(), 0);
}

TEST_P(AdaptivePortionSizeTest, RecordsThePortionsAndTheDamageOfEachSize) {
  line_.read(sizer_, 300, 1e-3);
  const auto& record = sizer_.record();
  ASSERT_TRUE(record.contains(1024));
  ASSERT_GT(record.size(), 1u);
  uint64_t portions = 0;
  for (const auto& [size, sized] : record) portions += sized.portions;
  EXPECT_EQ(portions, 300u);
  EXPECT_GT(record.at(1024).damaged, 0u);
  EXPECT_TRUE(ctlaccess::PortionSizeRecordText(record).contains(
      QStringLiteral("1024 bytes: %1 portions, ").arg(record.at(1024).portions)));
}

INSTANTIATE_TEST_SUITE_P(Lines, AdaptivePortionSizeTest,
                         ::testing::Values(LineKind{"SerialRateKnown", true, 16, 0.005},
                                           LineKind{"SerialRateMeasured", false, 16, 0.005},
                                           LineKind{"DeviceServerRateKnown", true, 0, 0},
                                           LineKind{"DeviceServerRateMeasured", false, 0, 0},
                                           LineKind{"SettlingAfterDamageRateKnown", true, 0, 0, 0.02},
                                           LineKind{"SettlingAfterDamageRateMeasured", false, 0, 0, 0.02}),
                         [](const ::testing::TestParamInfo<LineKind>& line) { return std::string(line.param.name); });

}  // namespace
