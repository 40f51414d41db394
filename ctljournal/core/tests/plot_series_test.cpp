// The plot's series: at most two points a pixel column, holding each column's
// true smallest and largest value, whatever order the time stamps are in.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "ctljournal/core/plot_series.h"
#include "ctljournal/core/tests/journal_of.h"

namespace ctljournal {
namespace {

// A float variable that swings, one record a second from 2024-01-01.
testsupport::WrittenJournal swinging(std::size_t count) {
  testsupport::WrittenJournal written;
  written.variables = {{1, 5, "wave"}, {2, 1, "steps"}};
  for (std::size_t i = 0; i < count; ++i) {
    testsupport::WrittenRecord record;
    record.time = {2024, 1, 1, static_cast<uint16_t>(i / 3600), static_cast<uint16_t>(i / 60 % 60),
                   static_cast<uint16_t>(i % 60), 0};
    const auto at = static_cast<double>(i);
    record.values = {static_cast<float>(std::sin(at * 0.37) * 100 + static_cast<double>(i % 17)),
                     static_cast<int64_t>(i / 10)};
    written.records.push_back(record);
  }
  return written;
}

constexpr double kStart = 1704067200000.0;  // 2024-01-01 00:00:00 in ms

// The brute-force extremes per column of every record within the range.
std::map<int, std::pair<double, double>> extremes(const zarven::JournalReader& journal, const Timeline& timeline,
                                                  std::size_t variable, double from, double to, int columns) {
  std::map<int, std::pair<double, double>> result;
  for (std::size_t i = 0; i < journal.recordCount(); ++i) {
    const double x = timeline.at(i);
    if (!(x >= from && x <= to)) continue;
    const int column = std::min(columns - 1, static_cast<int>((x - from) * columns / (to - from)));
    const double v = journal.value(i, variable).number();
    auto [at, added] = result.try_emplace(column, v, v);
    at->second = {std::min(at->second.first, v), std::max(at->second.second, v)};
  }
  return result;
}

void expectColumnsHoldTheirExtremes(const zarven::JournalReader& journal, const Timeline& timeline, double from,
                                    double to, int columns) {
  const SeriesPoints points = decimatedSeries(timeline, PlotValues(journal, 0), from, to, columns);
  ASSERT_EQ(points.x.size(), points.y.size());
  EXPECT_LE(points.x.size(), 2 * columns + 2);
  std::map<int, std::pair<double, double>> shown;
  for (qsizetype i = 0; i < points.x.size(); ++i) {
    if (i > 0) {
      EXPECT_LE(points.x[i - 1], points.x[i]) << "points in time order";
    }
    if (points.x[i] < from || points.x[i] > to) continue;
    const int column = std::min(columns - 1, static_cast<int>((points.x[i] - from) * columns / (to - from)));
    auto [at, added] = shown.try_emplace(column, points.y[i], points.y[i]);
    at->second = {std::min(at->second.first, points.y[i]), std::max(at->second.second, points.y[i])};
  }
  EXPECT_EQ(shown, extremes(journal, timeline, 0, from, to, columns));
}

TEST(PlotSeries, EachColumnGetsItsSmallestAndLargestValueAndNoMore) {
  const zarven::JournalReader journal = journalOf(swinging(20000));
  const Timeline timeline(journal);
  ASSERT_TRUE(timeline.ordered());
  EXPECT_EQ(timeline.span(), (std::pair{kStart, kStart + 19999000.0}));
  expectColumnsHoldTheirExtremes(journal, timeline, kStart, kStart + 19999000.0, 800);
  // Zoomed in: a few records a column, and one beyond each edge.
  const double from = kStart + 5000500.0;
  const double to = kStart + 5300500.0;
  expectColumnsHoldTheirExtremes(journal, timeline, from, to, 700);
  const SeriesPoints zoomed = decimatedSeries(timeline, PlotValues(journal, 0), from, to, 700);
  EXPECT_EQ(zoomed.x.front(), kStart + 5000000.0);
  EXPECT_EQ(zoomed.x.back(), kStart + 5301000.0);
}

TEST(PlotSeries, TimeStampsOutOfOrderOrNoDateAreStillReducedRight) {
  testsupport::WrittenJournal written = swinging(3000);
  std::swap(written.records[100].time, written.records[2000].time);
  written.records[500].time = {2024, 2, 30, 0, 0, 0, 0};
  const zarven::JournalReader journal = journalOf(written);
  const Timeline timeline(journal);
  EXPECT_FALSE(timeline.ordered());
  EXPECT_TRUE(std::isnan(timeline.at(500)));
  expectColumnsHoldTheirExtremes(journal, timeline, kStart, kStart + 2999000.0, 300);
  EXPECT_EQ(timeline.recordsBetween(kStart + 99000.0, kStart + 101000.0), (std::vector<std::size_t>{99, 101, 2000}));
}

TEST(PlotSeries, NormalisedValuesSpanZeroToOne) {
  const zarven::JournalReader journal = journalOf(swinging(600));
  const Timeline timeline(journal);
  const PlotValues steps(journal, 1);
  ASSERT_TRUE(steps.range());
  EXPECT_EQ(steps.range()->min, 0);
  EXPECT_EQ(steps.range()->max, 59);
  const SeriesPoints points = decimatedSeries(timeline, steps, kStart, kStart + 599000.0, 100, true);
  EXPECT_EQ(*std::min_element(points.y.begin(), points.y.end()), 0.0);
  EXPECT_EQ(*std::max_element(points.y.begin(), points.y.end()), 1.0);
}

TEST(PlotSeries, ValuesWithoutANumberAreLeftOut) {
  const zarven::JournalReader journal = journalOf(testsupport::fiveTypeJournal(22));  // NaN and infinities in it
  const Timeline timeline(journal);
  const auto span = timeline.span();
  ASSERT_TRUE(span);
  const PlotValues values(journal, 4);
  const SeriesPoints points = decimatedSeries(timeline, values, span->first, span->second, 1000);
  EXPECT_EQ(points.x.size(), 22 - 6);
  for (const double y : points.y) EXPECT_TRUE(std::isfinite(y));
  EXPECT_EQ(values.range()->max, std::numeric_limits<float>::max());
  EXPECT_FALSE(PlotValues(journalOf(testsupport::fiveTypeJournal(0)), 4).range());
}

TEST(PlotSeries, LikeValuesShareAnAxis) {
  using R = std::optional<ValueRange>;
  struct Case {
    std::vector<R> ranges;
    std::vector<int> groups;
  };
  const Case cases[] = {
      {{ValueRange{0, 95}, ValueRange{-105, 3}, ValueRange{0, 60000}, ValueRange{0, 1.5}}, {0, 0, 1, 2}},
      {{ValueRange{0, 1}, ValueRange{0, 9.9}, ValueRange{0, 10.5}}, {0, 0, 1}},
      {{R{}, ValueRange{0, 100}}, {0, 0}},
      {{}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(axisGroups(c.ranges), c.groups);
}

TEST(PlotSeries, TheCursorReadsTheNearestRecord) {
  const zarven::JournalReader journal = journalOf(testsupport::fiveTypeJournal(10));
  const Timeline timeline(journal);
  EXPECT_EQ(cursorReadout(journal, timeline, kStart + 5100.0, {0, 4}),
            QStringLiteral("Запись 3, 01.01.2024 00:00:05,000; Давление = -1; Т \"подачи\", °C = 1e-45"));
}

}  // namespace
}  // namespace ctljournal
