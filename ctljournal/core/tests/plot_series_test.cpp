// The plot's series: at most two points a pixel column, holding each column's
// true smallest and largest value, whatever order the time stamps are in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "ctljournal/core/plot_series.h"
#include "ctljournal/core/tests/journal_of.h"

namespace ctljournal {
namespace {

// A float variable that swings, one record a second from 2024-01-01.
testsupport::WrittenJournal swinging(std::size_t count) {
  testsupport::WrittenJournal written;
  // Variable 0 is the wave and variable 1 the steps; the tests below pick them by these positions.
  written.variables = {{1, 5, "wave"}, {2, 1, "steps"}};
  for (std::size_t i = 0; i < count; ++i) {
    testsupport::WrittenRecord record;
    // The date stays fixed, so `count` must fit in one day; the longest journal used here, 65535
    // records, ends at 18:12:14.
    record.time = {2024, 1, 1, static_cast<uint16_t>(i / 3600), static_cast<uint16_t>(i / 60 % 60),
                   static_cast<uint16_t>(i % 60), 0};
    const auto at = static_cast<double>(i);
    // The wave changes with every record, so a wrongly chosen record shows up, while the steps
    // rise by one every ten records and give ranges that are easy to work out.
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
    // Written as a negation so that a NaN moment, which fails both comparisons, is skipped as
    // well.
    if (!(x >= from && x <= to)) continue;
    // A record exactly at `to` computes to column `columns`, one past the end, and is folded into
    // the last: 800 becomes 799.
    const int column = std::min(columns - 1, static_cast<int>((x - from) * columns / (to - from)));
    const double v = journal.value(i, variable).number();
    // The first value of a column becomes both extremes; for later ones try_emplace changes
    // nothing and the next line widens the pair.
    auto [at, added] = result.try_emplace(column, v, v);
    at->second = {std::min(at->second.first, v), std::max(at->second.second, v)};
  }
  return result;
}

// Checks the series of variable 0 against the brute-force extremes, column by column. The range
// should hold no gap, as a break's NaN would enter the comparison.
void expectColumnsHoldTheirExtremes(const zarven::JournalReader& journal, const Timeline& timeline, double from,
                                    double to, int columns) {
  const SeriesPoints points = decimatedSeries(timeline, PlotValues(journal, 0), from, to, columns);
  ASSERT_EQ(points.x.size(), points.y.size());
  // Two points a column, and one neighbour beyond each end of the range.
  EXPECT_LE(points.x.size(), 2 * columns + 2);
  std::map<int, std::pair<double, double>> shown;
  for (qsizetype i = 0; i < points.x.size(); ++i) {
    if (i > 0) {
      EXPECT_LE(points.x[i - 1], points.x[i]) << "points in time order";
    }
    // The neighbours beyond the ends belong to no column and would otherwise be counted into the
    // first or last.
    if (points.x[i] < from || points.x[i] > to) continue;
    const int column = std::min(columns - 1, static_cast<int>((points.x[i] - from) * columns / (to - from)));
    auto [at, added] = shown.try_emplace(column, points.y[i], points.y[i]);
    at->second = {std::min(at->second.first, points.y[i]), std::max(at->second.second, points.y[i])};
  }
  // Exact equality holds because the wave is stored in single precision, so PlotValues loses
  // nothing. Comparing whole maps also catches a column that is drawn without having records, or
  // the reverse.
  EXPECT_EQ(shown, extremes(journal, timeline, 0, from, to, columns));
}

TEST(PlotSeries, EachColumnGetsItsSmallestAndLargestValueAndNoMore) {
  const zarven::JournalReader journal = journalOf(swinging(20000));
  const Timeline timeline(journal);
  ASSERT_TRUE(timeline.ordered());
  EXPECT_EQ(timeline.span(), (std::pair{kStart, kStart + 19999000.0}));
  // 20000 records over 800 columns, about 25 in each, so most records have to be dropped.
  expectColumnsHoldTheirExtremes(journal, timeline, kStart, kStart + 19999000.0, 800);
  // Zoomed in: a few records a column, and one beyond each edge.
  const double from = kStart + 5000500.0;
  const double to = kStart + 5300500.0;
  // 300 records over 700 columns: many columns have no record and must get no point.
  expectColumnsHoldTheirExtremes(journal, timeline, from, to, 700);
  const SeriesPoints zoomed = decimatedSeries(timeline, PlotValues(journal, 0), from, to, 700);
  // The range starts and ends half a second between records, so the neighbours are record 5000
  // before it and record 5301 after it.
  EXPECT_EQ(zoomed.x.front(), kStart + 5000000.0);
  EXPECT_EQ(zoomed.x.back(), kStart + 5301000.0);
}

TEST(PlotSeries, TimeStampsOutOfOrderOrNoDateAreStillReducedRight) {
  testsupport::WrittenJournal written = swinging(3000);
  // Record 100 now carries second 2000 and record 2000 second 100, which rules out binary search.
  std::swap(written.records[100].time, written.records[2000].time);
  // 30 February is no calendar date, so this record's moment is NaN and it must appear in no
  // column.
  written.records[500].time = {2024, 2, 30, 0, 0, 0, 0};
  const zarven::JournalReader journal = journalOf(written);
  const Timeline timeline(journal);
  EXPECT_FALSE(timeline.ordered());
  EXPECT_TRUE(std::isnan(timeline.at(500)));
  expectColumnsHoldTheirExtremes(journal, timeline, kStart, kStart + 2999000.0, 300);
  // Record 2000 is found by its swapped stamp and record 100 is not; the result is in record
  // order, not time order.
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
  // The first record holds the range's minimum and the last its maximum, and both are in view, so
  // the ends 0 and 1 are reached exactly.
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
  // Six of the 22 records have no finite number; the plot is wide enough that the other 16 all
  // keep their points.
  EXPECT_EQ(points.x.size(), 22 - 6);
  for (const double y : points.y) EXPECT_TRUE(std::isfinite(y));
  // The largest finite float is still a number and has to stay in the range, while the infinities
  // do not.
  EXPECT_EQ(values.range()->max, std::numeric_limits<float>::max());
  EXPECT_FALSE(PlotValues(journalOf(testsupport::fiveTypeJournal(0)), 4).range());
}

// One record a second with a gap of two days after record `before`.
testsupport::WrittenJournal withGap(std::size_t count, std::size_t before) {
  testsupport::WrittenJournal written = swinging(count);
  // Index 2 of the stamp is the day. The time of day runs on, so the step at `before` is two days
  // and one second.
  for (std::size_t i = before; i < count; ++i) written.records[i].time[2] = 3;  // 03.01.2024
  return written;
}

bool hasBreak(const SeriesPoints& points) {
  return std::any_of(points.y.begin(), points.y.end(), [](double y) { return std::isnan(y); });
}

TEST(PlotSeries, AGapBreaksTheLineAndStepsWithinTheUsualRateDoNot) {
  const zarven::JournalReader journal = journalOf(withGap(4000, 2000));
  const Timeline timeline(journal);
  // The usual step is a median, so the single two-day step does not shift it from one second.
  EXPECT_EQ(timeline.usualStep(), 1000.0);
  EXPECT_EQ(timeline.gapThreshold(), kGapSteps * 1000.0);
  const auto span = *timeline.span();
  // Both scales are tried, since mapping onto 0..1 must keep the break's NaN.
  for (const bool normalised : {false, true}) {
    const SeriesPoints whole =
        decimatedSeries(timeline, PlotValues(journal, 0), span.first, span.second, 600, normalised);
    // Stops here without a break, because the lines below index the points on either side of it.
    ASSERT_TRUE(hasBreak(whole));
    // The break lies between the last record before the gap and the first after it.
    const auto at =
        std::find_if(whole.y.begin(), whole.y.end(), [](double y) { return std::isnan(y); }) - whole.y.begin();
    EXPECT_LE(whole.x[at - 1], timeline.at(1999));
    EXPECT_EQ(whole.x[at], whole.x[at - 1]) << "a step holds its value no further than its last record";
    EXPECT_GE(whole.x[at + 1], timeline.at(2000));
    EXPECT_EQ(std::count_if(whole.y.begin(), whole.y.end(), [](double y) { return std::isnan(y); }), 1);
  }
  // Zoomed into the first day: no gap there, no break.
  EXPECT_FALSE(hasBreak(decimatedSeries(timeline, PlotValues(journal, 0), kStart, kStart + 1999000.0, 600)));
  // The view's edge inside the gap: the line is not carried over it to the edge.
  const SeriesPoints edge =
      decimatedSeries(timeline, PlotValues(journal, 0), kStart + 1500000.0, kStart + 86400000.0, 600);
  // Record 2000 is the nearest record beyond the right edge, but it lies across the gap, so the
  // line has to end at record 1999 or earlier.
  EXPECT_LE(edge.x.back(), timeline.at(1999));
}

// A spike of one record among 65535 is a column's largest value: it is in
// the series at full range, however narrow the plot.
TEST(PlotSeries, ASingleRecordSpikeIsKeptAtFullRange) {
  testsupport::WrittenJournal written = swinging(65535);
  // 1e6 is exact in single precision, which lets the search below compare for equality.
  written.records[40000].values[0] = 1e6f;
  const zarven::JournalReader journal = journalOf(written);
  const Timeline timeline(journal);
  const auto span = *timeline.span();
  // From about 655 records a column at 100 columns down to about 41 at 1600.
  for (const int columns : {100, 777, 1600}) {
    const SeriesPoints points = decimatedSeries(timeline, PlotValues(journal, 0), span.first, span.second, columns);
    EXPECT_TRUE(std::find(points.y.begin(), points.y.end(), 1e6) != points.y.end()) << columns << " columns";
    EXPECT_EQ(points.visible->max, 1e6);
  }
}

// Y follows what is visible: the range of the values within the view only.
TEST(PlotSeries, TheVisibleRangeIsThatOfTheRecordsInView) {
  const zarven::JournalReader journal = journalOf(swinging(3000));
  const Timeline timeline(journal);
  const PlotValues steps(journal, 1);  // record / 10
  const SeriesPoints points = decimatedSeries(timeline, steps, kStart + 1000000.0, kStart + 1500000.0, 400);
  ASSERT_TRUE(points.visible);
  // Both ends count: records 1000 to 1500 hold the steps 100 to 150.
  EXPECT_EQ(points.visible->min, 100);
  EXPECT_EQ(points.visible->max, 150);
  // This view ends a second before the first record. A neighbour drawn to reach the edge must not
  // count as visible.
  EXPECT_FALSE(decimatedSeries(timeline, steps, kStart - 5000.0, kStart - 1000.0, 400).visible);
  const ValueRange padded = paddedRange(*points.visible);
  // The span is 50, a twentieth of it 2.5, taken off below and added above.
  EXPECT_DOUBLE_EQ(padded.min, 97.5);
  EXPECT_DOUBLE_EQ(padded.max, 152.5);
  EXPECT_DOUBLE_EQ(paddedRange({7, 7}).min, 6.5);
  EXPECT_DOUBLE_EQ(paddedRange({0, 0}).max, 0.5);
}

// The values of all the strips' variables come from one pass over the
// journal, however many there are.
TEST(PlotSeries, SeveralVariablesAreReadInOnePass) {
  testsupport::WrittenJournal written = testsupport::fiveTypeJournal(3000);
  // Wide records make the cost plain: one pass reads 12,000,000 bytes, three passes would read
  // 36,000,000.
  written.recordSize = 4000;
  const zarven::JournalReader journal = journalOf(written);
  // Taken after opening, so that only what PlotValues::read itself reads is counted.
  const uint64_t before = journal.cost().bytesRead;
  const std::vector<PlotValues> values = PlotValues::read(journal, {4, 0, 2});
  EXPECT_EQ(journal.cost().bytesRead - before, 3000u * 4000) << "each record read once";
  ASSERT_EQ(values.size(), 3u);
  // Results follow the order asked for, not the journal's: values[0] is variable 4, values[1]
  // variable 0 and values[2] variable 2.
  EXPECT_EQ(values[1].at(1), 32767.0f);
  // The largest 32-bit integer has no exact float; both sides round to the same one, so they
  // compare equal.
  EXPECT_EQ(values[2].at(1), 2147483647.0f);
  EXPECT_EQ(values[0].at(0), 0.1f);
  EXPECT_TRUE(values[1].isState());
}

TEST(PlotSeries, AnIntegerWithFewValuesIsAState) {
  const zarven::JournalReader journal = journalOf(swinging(170));  // "steps": 0..16
  EXPECT_FALSE(PlotValues(journal, 0).isState()) << "a float";
  // 170 records reach step 16, one value over kMostStateValues; 160 stop at step 15 and are just
  // within it.
  EXPECT_FALSE(PlotValues(journal, 1).isState()) << "17 values";
  EXPECT_TRUE(PlotValues(journalOf(swinging(160)), 1).isState()) << "16 values";
}

// The tracker reads the nearest record, and says when it lies in a gap.
TEST(PlotSeries, TheTrackerTellsAFarRecord) {
  const zarven::JournalReader journal = journalOf(withGap(4000, 2000));
  const Timeline timeline(journal);
  struct Case {
    double x;
    std::size_t record;
    bool far;
  };
  // The gap threshold is 5000 ms, so a record is far beyond 2500 ms: 2400 and 2000 are near, 2600
  // and 3000 far. The last case lies before the first record, where the same limit applies.
  const Case cases[] = {
      {kStart + 5100.0, 5, false},
      {timeline.at(1999) + 2400.0, 1999, false},
      {timeline.at(1999) + 2600.0, 1999, true},
      {timeline.at(2000) - 2000.0, 2000, false},
      {timeline.at(2000) - 3000.0, 2000, true},
      {kStart - 10000.0, 0, true},
  };
  for (const Case& c : cases) {
    const auto place = trackerPlace(timeline, c.x);
    ASSERT_TRUE(place);
    EXPECT_EQ(place->record, c.record) << c.x;
    EXPECT_EQ(place->far, c.far) << c.x;
    // Signed from x to the record: for the first case record 5 lies 100 ms earlier, giving -100.
    EXPECT_DOUBLE_EQ(place->distance, timeline.at(c.record) - c.x);
  }
  const QLocale russian(QLocale::Russian, QLocale::Russia);
  // Once there are days the milliseconds are left out: the 250 does not show.
  EXPECT_EQ(spanText(2 * 86400000.0 + 3 * 3600000.0 + 4 * 60000.0 + 5000.0 + 250.0, russian),
            QStringLiteral("2 д 03:04:05"));
  // The sign is dropped from the text; the caller has it in the distance.
  EXPECT_EQ(spanText(-(3 * 60000.0 + 5250.0), russian), QStringLiteral("00:03:05,250"));
  EXPECT_EQ(spanText(3 * 60000.0 + 5250.0, QLocale::c()), QStringLiteral("00:03:05.250"));
  EXPECT_FALSE(trackerPlace(Timeline(journalOf(testsupport::fiveTypeJournal(0))), kStart));
}

}  // namespace
}  // namespace ctljournal
