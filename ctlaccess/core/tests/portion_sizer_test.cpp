#include "ctlaccess/core/portion_sizer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "ctlaccess/core/link_panel.h"

namespace {

using ctlaccess::AdaptivePortionSize;
using ctlaccess::PortionReport;

// A line at 115200 baud with a turnaround of 5 ms that damages each byte of
// an answer with chance `byteDamage`: the portions the sizer asks for, read
// on it, reported as the portion loop reports them.
class SimulatedLine {
 public:
  explicit SimulatedLine(double characterSeconds) : characterSeconds_(characterSeconds) {}

  void read(AdaptivePortionSize& sizer, int portions, double byteDamage) {
    for (int i = 0; i < portions; ++i) {
      const uint16_t size = sizer.nextPortionSize();
      const double whole = std::pow(1 - byteDamage, size + 16);
      PortionReport report{size, 0, 0, true, 0};
      while (std::bernoulli_distribution(whole)(random_) == false) ++report.damagedAttempts;
      report.seconds = (report.damagedAttempts + 1) * ((size + 32) * kCharacter + kTurnaround);
      sizer.portionRead(report);
      sizes.push_back(size);
    }
  }
  int changesSince(std::size_t from) const {
    int changes = 0;
    for (std::size_t i = from + 1; i < sizes.size(); ++i) changes += sizes[i] != sizes[i - 1] ? 1 : 0;
    return changes;
  }

  static constexpr double kCharacter = 10.0 / 115200;
  static constexpr double kTurnaround = 0.005;
  std::vector<uint16_t> sizes;

 private:
  double characterSeconds_;
  std::mt19937 random_{11};
};

class AdaptivePortionSizeTest : public ::testing::TestWithParam<bool> {
 protected:
  // With the line's rate known, or measured from the attempts' times.
  AdaptivePortionSize sizer_{ctlaccess::PortionSizes, GetParam() ? SimulatedLine::kCharacter : 0.0};
  SimulatedLine line_{SimulatedLine::kCharacter};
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

TEST_P(AdaptivePortionSizeTest, GrowsBackWhenTheDamageStops) {
  line_.read(sizer_, 300, 1e-3);
  ASSERT_LT(sizer_.nextPortionSize(), 1024);
  line_.read(sizer_, 400, 0);
  EXPECT_EQ(sizer_.nextPortionSize(), 1024);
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

INSTANTIATE_TEST_SUITE_P(Rate, AdaptivePortionSizeTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Known" : "Measured"; });

}  // namespace
