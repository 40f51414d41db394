#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "ctlaccess/services/clock_drift.h"

namespace {

using ctlaccess::ClockVisit;

const QDateTime kFirst(QDate(2024, 6, 1), QTime(10, 0), Qt::UTC);

// A visit `seconds` after the first, with its offset and uncertainty.
ClockVisit visit(qint64 seconds, double offset, double uncertainty, bool set = false,
                 std::optional<double> setUncertainty = std::nullopt) {
  ClockVisit v;
  v.pcTime = kFirst.addSecs(seconds);
  v.controllerTime = v.pcTime.addSecs(static_cast<qint64>(offset));
  v.offset = offset;
  v.uncertainty = uncertainty;
  v.set = set;
  v.setUncertainty = setUncertainty;
  return v;
}

constexpr qint64 kDay = 86400;

struct DriftCase {
  const char* name;
  std::vector<ClockVisit> visits;
  std::optional<double> ppm;  // nothing: no drift can be told
  double uncertaintyPpm;
  bool sinceSet;
  bool driftFlagged;
  bool offsetFlagged;
};

std::ostream& operator<<(std::ostream& out, const DriftCase& c) { return out << c.name; }

class ClockDriftCases : public ::testing::TestWithParam<DriftCase> {};

TEST_P(ClockDriftCases, AreTold) {
  const DriftCase& c = GetParam();
  const auto assessment = ctlaccess::AssessClock(c.visits);
  ASSERT_EQ(assessment.drift.has_value(), c.ppm.has_value());
  if (c.ppm) {
    EXPECT_NEAR(assessment.drift->ppm, *c.ppm, 1e-6);
    EXPECT_NEAR(assessment.drift->uncertaintyPpm, c.uncertaintyPpm, 1e-6);
    EXPECT_EQ(assessment.drift->sinceSet, c.sinceSet);
  }
  EXPECT_EQ(assessment.driftFlagged, c.driftFlagged);
  EXPECT_EQ(assessment.offsetFlagged, c.offsetFlagged);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClockDriftCases,
    ::testing::Values(
        DriftCase{"none_known", {}, std::nullopt, 0, false, false, false},
        DriftCase{"one_visit", {visit(0, 2.5, 0.01)}, std::nullopt, 0, false, false, false},
        // 0.864 s a day is 10 ppm: within the threshold.
        DriftCase{"two_visits_a_day_apart",
                  {visit(0, 2.5, 0.01), visit(kDay, 2.5 + 0.864, 0.01)}, 10.0, 0.02 / kDay * 1e6, false, false, false},
        // 3.456 s a day is 40 ppm, beyond its uncertainty: flagged.
        DriftCase{"fast_crystal",
                  {visit(0, 1.0, 0.01), visit(kDay, 1.0 + 3.456, 0.01)}, 40.0, 0.02 / kDay * 1e6, false, true, false},
        DriftCase{"slow_crystal",
                  {visit(0, 0, 0.01), visit(kDay, -3.456, 0.01)}, -40.0, 0.02 / kDay * 1e6, false, true, false},
        // 40 ppm measured over 30 s is lost in its uncertainty: not flagged.
        DriftCase{"too_close_to_tell",
                  {visit(0, 1.0, 0.01), visit(30, 1.0012, 0.01)}, 40.0, 0.02 / 30 * 1e6, false, false, false},
        // A set between visits: the offset grows from the set, the 100 s
        // found before it are no drift.
        DriftCase{"set_between",
                  {visit(0, 100.0, 0.01), visit(kDay, 100.0 + 0.864, 0.01, true, 0.01), visit(2 * kDay, 0.864, 0.01)},
                  10.0, 0.02 / kDay * 1e6, true, false, false},
        // A set visit's own offset is the one it corrected: grown since the set before.
        DriftCase{"set_at_the_latest",
                  {visit(0, 5.0, 0.01, true), visit(kDay, 3.456, 0.01, true)}, 40.0, 0.51 / kDay * 1e6, true, true, false},
        // The longest span pays best; visits before the last set are not used.
        DriftCase{"several_after_the_set",
                  {visit(0, 80.0, 0.01), visit(kDay, 80.0, 0.01, true), visit(2 * kDay, 0.5, 0.01),
                   visit(3 * kDay, 1.0, 0.01), visit(10 * kDay, 4.5, 0.01)},
                  4.0 / (8 * kDay) * 1e6, 0.02 / (8 * kDay) * 1e6, false, false, false},
        DriftCase{"offset_beyond_its_threshold",
                  {visit(0, 61.0, 0.5)}, std::nullopt, 0, false, false, true},
        DriftCase{"offset_at_its_threshold_within_uncertainty",
                  {visit(0, -60.3, 0.5)}, std::nullopt, 0, false, false, false},
        // Visits come in any order; by this computer's time they count.
        DriftCase{"out_of_order",
                  {visit(kDay, 2.5 + 0.864, 0.01), visit(0, 2.5, 0.01)}, 10.0, 0.02 / kDay * 1e6, false, false, false}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(ClockDrift, ThresholdsAreOptions) {
  const std::vector<ClockVisit> visits{visit(0, 1.0, 0.01), visit(kDay, 1.0 + 0.864, 0.01)};
  EXPECT_TRUE(ctlaccess::AssessClock(visits, {5, 60}).driftFlagged);
  EXPECT_TRUE(ctlaccess::AssessClock(visits, {20, 1}).offsetFlagged);
}

}  // namespace
