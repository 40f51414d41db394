#include "ctlaccess/core/portion_sizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "ctlaccess/core/link_panel.h"

namespace {

using ctlaccess::AdaptivePortionSize;
using ctlaccess::AttemptOutcome;
using ctlaccess::AttemptReport;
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

// What the line does to the frames: each byte is damaged with chance
// `perByte`, each frame with chance `perFrame` whatever its length; with
// `bothWays` the request meets the same, and a damaged request leaves the
// line silent for `silentSeconds`.
struct Noise {
  double perByte = 0;
  double perFrame = 0;
  bool bothWays = false;
  double silentSeconds = 0.03;
};

constexpr int kRequestFrame = 16;

// The portions the sizer asks for, read on such a line as the portion loop
// reads them: a failed attempt is followed by another at the size the sizer
// then gives.
class SimulatedLine {
 public:
  explicit SimulatedLine(const LineKind& kind) : kind_(kind) {}

  double attemptSeconds(uint16_t size) const {
    return (size + 16 + kind_.requestCharacters) * kCharacter + kind_.turnaround;
  }
  static double wholeChance(int bytes, const Noise& noise) {
    return (1 - noise.perFrame) * std::pow(1 - noise.perByte, bytes);
  }
  // What the line truly yields at `size`, in bytes a second.
  double goodput(uint16_t size, const Noise& noise) const {
    const double answered = noise.bothWays ? wholeChance(kRequestFrame, noise) : 1.0;
    const double whole = wholeChance(size + 16, noise);
    const double answerSeconds = attemptSeconds(size) + kind_.damagedExtra * (1 - whole);
    return size * answered * whole / ((1 - answered) * noise.silentSeconds + answered * answerSeconds);
  }
  double bestGoodput(const Noise& noise) const {
    double best = 0;
    for (const uint16_t size : ctlaccess::PortionSizes) best = std::max(best, goodput(size, noise));
    return best;
  }

  void read(AdaptivePortionSize& sizer, int portions, const Noise& noise) {
    for (int i = 0; i < portions; ++i) {
      PortionReport report{sizer.nextPortionSize(), {}, true};
      uint16_t size = report.size;
      for (;;) {
        const bool requestWhole = !noise.bothWays || chance(wholeChance(kRequestFrame, noise));
        if (!requestWhole) {
          report.attempts.push_back({size, AttemptOutcome::Silent, noise.silentSeconds});
        } else if (chance(wholeChance(size + 16, noise))) {
          report.attempts.push_back({size, AttemptOutcome::Whole, attemptSeconds(size)});
          break;
        } else {
          report.attempts.push_back({size, AttemptOutcome::Damaged, attemptSeconds(size) + kind_.damagedExtra});
        }
        size = sizer.retrySize(size, report.attempts);
      }
      sizer.portionRead(report);
      sizes.push_back(report.size);
    }
  }
  // The time the portions from `from` on would take at `goodput` over the
  // time they took at their sizes: 1 as fast, below 1 slower.
  double efficiency(std::size_t from, const Noise& noise, double against) const {
    double took = 0, would = 0;
    for (std::size_t i = from; i < sizes.size(); ++i) {
      took += sizes[i] / goodput(sizes[i], noise);
      would += sizes[i] / against;
    }
    return would / took;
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
  bool chance(double p) { return std::bernoulli_distribution(p)(random_); }

  LineKind kind_;
  std::mt19937 random_{11};
};

class AdaptivePortionSizeTest : public ::testing::TestWithParam<LineKind> {
 protected:
  AdaptivePortionSize sizer_{ctlaccess::PortionSizes, GetParam().rateKnown ? kCharacter : 0.0};
  SimulatedLine line_{GetParam()};
};

TEST_P(AdaptivePortionSizeTest, AClearLineKeepsTheLargestSize) {
  line_.read(sizer_, 400, {});
  EXPECT_EQ(sizer_.nextPortionSize(), 1024);
  EXPECT_EQ(line_.changesSince(0), 0);
}

TEST_P(AdaptivePortionSizeTest, ShrinksUnderDamageAndHoldsSteadyAtAConstantRate) {
  const Noise noise{1e-3, 0, true};
  line_.read(sizer_, 300, noise);
  EXPECT_LE(sizer_.nextPortionSize(), 512) << "at 1e-3 a 1024-byte answer is damaged two times in three";
  EXPECT_GE(sizer_.nextPortionSize(), 128);
  EXPECT_NEAR(sizer_.byteDamageRate(), 1e-3, 5e-4);
  const std::size_t settled = line_.sizes.size();
  line_.read(sizer_, 600, noise);
  // A larger size is tried now and then, as nothing measured there says it
  // would not pay; nothing else moves.
  EXPECT_LE(line_.changesSince(settled), 12) << "no swinging at a constant rate";
  EXPECT_GE(line_.efficiency(settled, noise, line_.bestGoodput(noise)), 0.92);
}

// Where it settles is where the line pays best, whatever the line adds to
// each attempt and whether the requests meet the noise too; and a line that
// damages most long answers is left at once.
TEST_P(AdaptivePortionSizeTest, SettlesWhereTheLinePaysBestAndLeavesAHeavilyDamagedSizeSoon) {
  for (const bool bothWays : {false, true}) {
    for (const double perByte : {3e-4, 1e-3, 3e-3}) {
      SCOPED_TRACE(testing::Message() << perByte << (bothWays ? " both ways" : " answers only"));
      const Noise noise{perByte, 0, bothWays};
      AdaptivePortionSize sizer(ctlaccess::PortionSizes, GetParam().rateKnown ? kCharacter : 0.0);
      SimulatedLine line(GetParam());
      line.read(sizer, 600, noise);
      // Once settled, the tries of a larger size included.
      EXPECT_GE(line.efficiency(100, noise, line.bestGoodput(noise)), 0.92);
      if (perByte >= 1e-3) {
        EXPECT_LT(line.firstChange(), 8u) << "sooner than a small margin is followed";
      }
    }
  }
}

// Damage that hits a third of the frames whatever their length is no reason
// for short portions: they are damaged as often, and there are more of them.
TEST_P(AdaptivePortionSizeTest, DamageThatDoesNotGrowWithLengthKeepsLongPortions) {
  for (const bool bothWays : {false, true}) {
    SCOPED_TRACE(bothWays ? "both ways" : "answers only");
    const Noise noise{0, 0.3, bothWays};
    AdaptivePortionSize sizer(ctlaccess::PortionSizes, GetParam().rateKnown ? kCharacter : 0.0);
    SimulatedLine line(GetParam());
    line.read(sizer, 600, noise);
    // A bad start may make the portions short for a while; they grow back.
    EXPECT_GE(line.efficiency(300, noise, line.goodput(1024, noise)), 0.93) << "against 1024 bytes throughout";
  }
}

// Without a fixed time per attempt (a device server), 512 is within 2 % of
// 1024 on a clean line, so growing back means to where the clean line pays.
TEST_P(AdaptivePortionSizeTest, GrowsBackWhenTheDamageStops) {
  line_.read(sizer_, 300, {1e-3, 0, true});
  const uint16_t damagedSize = sizer_.nextPortionSize();
  ASSERT_LT(damagedSize, 1024);
  line_.read(sizer_, 400, {});
  EXPECT_GT(sizer_.nextPortionSize(), damagedSize);
  EXPECT_GE(line_.goodput(sizer_.nextPortionSize(), {}), 0.95 * line_.goodput(1024, {}));
}

// A controller that has fallen silent answers nothing at any size: no reason
// to shrink, and a long silent spell is no noise.
TEST_P(AdaptivePortionSizeTest, SilenceShrinksNothing) {
  for (int i = 0; i < 200; ++i) {
    const uint16_t size = sizer_.nextPortionSize();
    PortionReport report{size, {}, true};
    for (int attempt = 0; attempt < 9; ++attempt) {
      report.attempts.push_back({size, AttemptOutcome::Silent, 1.1});
      ASSERT_EQ(sizer_.retrySize(size, report.attempts), size);
    }
    report.attempts.push_back({size, AttemptOutcome::Whole, line_.attemptSeconds(size)});
    sizer_.portionRead(report);
  }
  EXPECT_EQ(sizer_.nextPortionSize(), 1024);
  EXPECT_EQ(sizer_.byteDamageRate(), 0);
  EXPECT_GT(sizer_.silentRate(), 0.8);
}

INSTANTIATE_TEST_SUITE_P(Lines, AdaptivePortionSizeTest,
                         ::testing::Values(LineKind{"SerialRateKnown", true, 16, 0.005},
                                           LineKind{"SerialRateMeasured", false, 16, 0.005},
                                           LineKind{"DeviceServerRateKnown", true, 0, 0},
                                           LineKind{"DeviceServerRateMeasured", false, 0, 0},
                                           LineKind{"SettlingAfterDamageRateKnown", true, 0, 0, 0.02},
                                           LineKind{"SettlingAfterDamageRateMeasured", false, 0, 0, 0.02}),
                         [](const ::testing::TestParamInfo<LineKind>& line) { return std::string(line.param.name); });

TEST(AdaptivePortionSizeRetry, APortionWhoseAnswersKeepComingDamagedIsAskedAgainAtHalfItsSize) {
  AdaptivePortionSize sizer(ctlaccess::PortionSizes, kCharacter);
  std::vector<AttemptReport> attempts;
  const auto damaged = [&](uint16_t size) {
    attempts.push_back({size, AttemptOutcome::Damaged, 0.1});
    return sizer.retrySize(size, attempts);
  };
  EXPECT_EQ(damaged(1024), 1024);
  attempts.push_back({1024, AttemptOutcome::Silent, 0.05});
  EXPECT_EQ(sizer.retrySize(1024, attempts), 1024) << "silence is no damage";
  EXPECT_EQ(damaged(1024), 1024);
  EXPECT_EQ(damaged(1024), 512);
  EXPECT_EQ(damaged(512), 512);
  EXPECT_EQ(damaged(512), 512);
  EXPECT_EQ(damaged(512), 256);
  // The end of an area asked for less than a listed size: half of that.
  attempts.clear();
  for (int i = 0; i < 2; ++i) EXPECT_EQ(damaged(700), 700);
  EXPECT_EQ(damaged(700), 256);
  attempts.clear();
  for (int i = 0; i < 2; ++i) damaged(16);
  EXPECT_EQ(damaged(16), 16) << "nothing smaller to ask for";
}

TEST(AdaptivePortionSizeRecord, ListsTheSizesChosenAndWhatTheirAttemptsMet) {
  AdaptivePortionSize sizer(ctlaccess::PortionSizes, kCharacter);
  // A portion read whole at 1024 after a damaged answer and a silent attempt.
  sizer.portionRead({1024,
                     {{1024, AttemptOutcome::Damaged, 0.1}, {1024, AttemptOutcome::Silent, 0.05},
                      {1024, AttemptOutcome::Whole, 0.09}},
                     true});
  // One asked at half its size after three damaged answers.
  sizer.portionRead({1024,
                     {{1024, AttemptOutcome::Damaged, 0.1}, {1024, AttemptOutcome::Damaged, 0.1},
                      {1024, AttemptOutcome::Damaged, 0.1}, {512, AttemptOutcome::Whole, 0.05}},
                     true});
  // The last portion of the area, 300 bytes where 1024 were chosen.
  sizer.portionRead({1024, {{300, AttemptOutcome::Whole, 0.03}}, true});
  const auto& record = sizer.record();
  ASSERT_EQ(record.size(), 2u) << "no entry for the short last portion";
  EXPECT_EQ(record.at(1024).portions, 2u);
  EXPECT_EQ(record.at(1024).attempts, 6u);
  EXPECT_EQ(record.at(1024).damaged, 4u);
  EXPECT_EQ(record.at(1024).silent, 1u);
  EXPECT_EQ(record.at(512).portions, 1u);
  EXPECT_EQ(record.at(512).damaged, 0u);
  EXPECT_EQ(ctlaccess::PortionSizeRecordText(record),
            QStringLiteral("512 bytes: 1 portions, 0.0% of answers damaged; "
                           "1024 bytes: 2 portions, 66.7% of answers damaged, 1 attempts unanswered"));
}

}  // namespace
