/*
 * Turns a journal's records into what a plot draws. Timeline reads the moments once and derives
 * their order, usual step and gaps; PlotValues reads the variables' values and their ranges.
 * decimatedSeries joins the two, reducing the visible records to a few points per pixel column
 * while keeping peaks and breaking the line at gaps. The remaining functions pad a value axis,
 * place the tracker on a record and write out a time span. Timeline and PlotValues must come from
 * the same journal, as record numbers index both.
 */
#include "ctljournal/core/plot_series.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "ctljournal/core/records_model.h"

namespace ctljournal {
namespace {

// Marks a record without a usable date. Comparisons with NaN are false, so such records drop out
// of range tests by themselves.
constexpr double kNoDate = std::numeric_limits<double>::quiet_NaN();

// A strip's values take this share of its height beyond what they reach, each side.
constexpr double kRangeMargin = 0.05;

}  // namespace

// The first pass fills the moments, the span and the forward steps; the gaps need a second pass,
// because their threshold depends on the median of all steps.
Timeline::Timeline(const zarven::JournalReader& journal) : x_(journal.recordCount(), kNoDate) {
  std::vector<double> steps;
  steps.reserve(x_.size());
  double previous = kNoDate;
  for (std::size_t i = 0; i < x_.size(); ++i) {
    if (const auto ms = zarven::millisecondsSinceEpoch(journal.time(i))) x_[i] = static_cast<double>(*ms);
    // Written as a negated <= so that an undated predecessor also counts as disorder. Equal
    // moments keep the order.
    if (std::isnan(x_[i]) || (i > 0 && !(x_[i - 1] <= x_[i]))) ordered_ = false;
    if (std::isnan(x_[i])) continue;
    span_ = span_ ? std::pair{std::min(span_->first, x_[i]), std::max(span_->second, x_[i])} : std::pair{x_[i], x_[i]};
    // False for the first dated record, where `previous` is still NaN, and for repeated or
    // backward moments, which give no step.
    if (x_[i] > previous) steps.push_back(x_[i] - previous);
    previous = x_[i];
  }
  if (!steps.empty()) {
    // The median, unlike a mean, is not stretched by a few long pauses. For an even count it is
    // the upper middle: steps 1, 1, 5, 9 give 5.
    const auto middle = steps.begin() + static_cast<std::ptrdiff_t>(steps.size() / 2);
    std::nth_element(steps.begin(), middle, steps.end());
    usualStep_ = *middle;
  }
  if (!ordered_) return;
  const double gap = gapThreshold();
  for (std::size_t i = 1; i < x_.size(); ++i) {
    // A gap is noted by the record that ends it, so gapEnds_ comes out sorted, as the binary
    // search in decimatedSeries requires.
    if (x_[i] - x_[i - 1] > gap) gapEnds_.push_back(i);
  }
}

double Timeline::gapThreshold() const {
  // Without a usual step the threshold is infinite, and nothing counts as a gap.
  return usualStep_ > 0 ? kGapSteps * usualStep_ : std::numeric_limits<double>::infinity();
}

// Scans all records, so it works out of time order too; both ends are included and undated records
// are left out.
std::vector<std::size_t> Timeline::recordsBetween(double from, double to) const {
  std::vector<std::size_t> records;
  for (std::size_t i = 0; i < x_.size(); ++i) {
    if (x_[i] >= from && x_[i] <= to) records.push_back(i);
  }
  return records;
}

std::optional<std::size_t> Timeline::nearest(double x) const {
  if (!span_) return std::nullopt;
  if (ordered_) {
    // The first moment not before x; the nearest is either this one or the one before it.
    const auto after = static_cast<std::size_t>(std::lower_bound(x_.begin(), x_.end(), x) - x_.begin());
    if (after == 0) return 0;
    if (after == x_.size()) return x_.size() - 1;
    // A tie goes to the earlier record: between 10 and 20, x = 15 picks 10.
    return x - x_[after - 1] <= x_[after] - x ? after - 1 : after;
  }
  std::optional<std::size_t> best;
  for (std::size_t i = 0; i < x_.size(); ++i) {
    // Strictly less, so of equally near records the first one stays.
    if (!std::isnan(x_[i]) && (!best || std::abs(x_[i] - x) < std::abs(x_[*best] - x))) best = i;
  }
  return best;
}

PlotValues::PlotValues(const zarven::JournalReader& journal, std::size_t variable)
    : PlotValues(std::move(read(journal, {variable}).front())) {}

// Reads several variables in one pass over the records. The results stand in the order of
// `variables`.
std::vector<PlotValues> PlotValues::read(const zarven::JournalReader& journal,
                                         const std::vector<std::size_t>& variables) {
  std::vector<PlotValues> read;
  std::vector<std::vector<int64_t>> distinct(variables.size());
  for (const std::size_t variable : variables) {
    PlotValues& values = read.emplace_back(PlotValues());
    values.values_.resize(journal.recordCount());
    // A variable that is not Float32 starts as a state and loses that in take() once it shows too
    // many different values.
    values.state_ = journal.header().variables.at(variable).type != zarven::VariableType::Float32;
  }
  for (std::size_t record = 0; record < journal.recordCount(); ++record) {
    for (std::size_t v = 0; v < variables.size(); ++v) read[v].take(record, journal.value(record, variables[v]), distinct[v]);
  }
  return read;
}

void PlotValues::take(std::size_t record, const zarven::Value& stored, std::vector<int64_t>& distinct) {
  const double value = stored.number();
  values_[record] = static_cast<float>(value);
  // The search stops once state_ is false, so `distinct` never grows beyond one more than
  // kMostStateValues and the linear search stays short.
  if (state_ && std::find(distinct.begin(), distinct.end(), stored.integer) == distinct.end()) {
    distinct.push_back(stored.integer);
    state_ = distinct.size() <= kMostStateValues;
  }
  // A value that is NaN or infinite is stored but does not widen the range.
  if (!std::isfinite(value)) return;
  range_ = range_ ? ValueRange{std::min(range_->min, value), std::max(range_->max, value)} : ValueRange{value, value};
}

// Gives at most two points and one break for each column, plus one neighbour beyond each edge: 800
// columns yield no more than 2402 points, however long the journal.
SeriesPoints decimatedSeries(const Timeline& timeline, const PlotValues& values, double from, double to, int columns,
                             bool normalised) {
  SeriesPoints points;
  // The negated form also turns away NaN limits.
  if (columns <= 0 || !(to > from)) return points;
  const std::optional<ValueRange>& range = values.range();
  // Scaled by the variable's whole range, not its visible part, so the curve keeps its shape while
  // the view moves. With a range of 20 to 60, a value of 30 becomes 0.25.
  const double low = normalised && range ? range->min : 0.0;
  const double width = normalised && range ? range->max - range->min : 1.0;
  auto valueOf = [&](std::size_t record) {
    const double value = values.at(record);
    if (!normalised || !range) return value;
    // A constant variable has no width to divide by and is drawn at mid-height.
    return width > 0 ? (value - low) / width : 0.5;
  };
  const std::vector<double>& x = timeline.moments();
  auto add = [&](std::size_t record) {
    points.x.append(x[record]);
    points.y.append(valueOf(record));
  };
  auto addBreak = [&](double at) {
    points.x.append(at);
    points.y.append(std::numeric_limits<double>::quiet_NaN());
  };

  // In time order the visible records are found by binary search, and the
  // gaps between them are known; otherwise every record is looked at.
  std::size_t first = 0;
  std::size_t last = x.size();
  const bool ordered = timeline.ordered();
  if (ordered) {
    // The visible records are first up to but not including last; moments equal to `from` or `to`
    // belong to them.
    first = static_cast<std::size_t>(std::lower_bound(x.begin(), x.end(), from) - x.begin());
    last = static_cast<std::size_t>(std::upper_bound(x.begin(), x.end(), to) - x.begin());
  }
  struct Column {
    std::size_t low = 0;  // the records of the smallest and largest value
    std::size_t high = 0;
    float min = 0;
    float max = 0;
    bool gapBefore = false;  // a gap of the timeline lies between this column and the one before with points
  };
  std::vector<std::optional<Column>> byColumn(static_cast<std::size_t>(columns));
  const double scale = columns / (to - from);
  // From 0 to 100 in 10 columns, 95 falls in column 9; 100 would give 10 and is clamped to 9.
  auto columnOf = [&](double at) { return std::clamp(static_cast<int>((at - from) * scale), 0, columns - 1); };
  // Takes a record's value into its column; false for a value without a number.
  auto take = [&](std::optional<Column>& column, std::size_t record) {
    const float value = values.at(record);
    if (!std::isfinite(value)) return false;
    if (!column) {
      column = Column{record, record, value, value, false};
    } else if (value < column->min) {
      column->low = record;
      column->min = value;
    } else if (value > column->max) {
      column->high = record;
      column->max = value;
    }
    return true;
  };
  if (ordered) {
    // Each column's records are a run, found by binary search and scanned as
    // plain values: the cost is the visible records, a few nanoseconds each.
    const std::vector<std::size_t>& gapEnds = timeline.gapEnds();
    // Gaps that end before the first visible record are skipped.
    auto nextGap = std::lower_bound(gapEnds.begin(), gapEnds.end(), first);
    std::size_t begin = first;
    for (int c = 0; c < columns && begin < last; ++c) {
      // In time order the column number never falls, so one search finds where this column's
      // records stop. An empty column gives end == begin.
      const std::size_t end =
          static_cast<std::size_t>(std::partition_point(x.begin() + static_cast<std::ptrdiff_t>(begin),
                                                        x.begin() + static_cast<std::ptrdiff_t>(last),
                                                        [&](double at) { return columnOf(at) <= c; }) -
                                   x.begin());
      // The column's extremes in plain locals: this loop is the reduction's cost.
      const float* value = values.data();
      // `end` stands for "no record taken yet", as no record of the column has that index.
      std::size_t lowest = end;
      std::size_t highest = end;
      std::size_t firstTaken = end;
      std::size_t lastTaken = end;
      float min = 0;
      float max = 0;
      for (std::size_t record = begin; record < end; ++record) {
        const float v = value[record];
        if (!std::isfinite(v)) continue;
        if (firstTaken == end) {
          firstTaken = lowest = highest = record;
          min = max = v;
        } else if (v < min) {
          lowest = record;
          min = v;
        } else if (v > max) {
          highest = record;
          max = v;
        }
        lastTaken = record;
      }
      std::optional<Column>& column = byColumn[static_cast<std::size_t>(c)];
      if (firstTaken != end) column = Column{lowest, highest, min, max, false};
      if (column) {
        // A gap ending after the last point drawn, up to this column's first, breaks the line.
        while (nextGap != gapEnds.end() && *nextGap <= firstTaken) {
          // A column without numbers leaves nextGap where it is, so a gap there still breaks the
          // line before the next column with points; several gaps make one break.
          column->gapBefore = true;
          ++nextGap;
        }
        // Gaps within one pixel column cannot be drawn.
        while (nextGap != gapEnds.end() && *nextGap <= lastTaken) ++nextGap;
      }
      begin = end;
    }
  } else {
    for (std::size_t record = 0; record < x.size(); ++record) {
      if (x[record] >= from && x[record] <= to) take(byColumn[static_cast<std::size_t>(columnOf(x[record]))], record);
    }
  }
  for (const auto& column : byColumn) {
    if (!column) continue;
    // Takes the raw values, not the normalised ones, and leaves out the neighbours beyond the
    // edges.
    points.visible = points.visible ? ValueRange{std::min<double>(points.visible->min, column->min),
                                                 std::max<double>(points.visible->max, column->max)}
                                    : ValueRange{column->min, column->max};
  }

  // The nearest records beyond each end, so that the line reaches the edges,
  // unless a gap lies between.
  const double gap = timeline.gapThreshold();
  // With no record inside the view, first equals last, and the two neighbours alone draw the line
  // across it, unless a gap separates them.
  if (ordered && first > 0 && first < x.size() && x[first] - x[first - 1] <= gap &&
      std::isfinite(values.at(first - 1))) {
    add(first - 1);
  }
  for (const auto& column : byColumn) {
    if (!column) continue;
    // A gap within one pixel column cannot be drawn; one between columns breaks the line.
    const bool lowFirst =
        x[column->low] < x[column->high] || (x[column->low] == x[column->high] && column->low < column->high);
    // The extremes go out in time order, or by record number at equal moments, so the line does
    // not run backwards within a column.
    const std::size_t earlier = lowFirst ? column->low : column->high;
    const std::size_t later = lowFirst ? column->high : column->low;
    // The break takes the key of the point before it, so that a step holds
    // its value no further than its last record.
    if (column->gapBefore && !points.x.isEmpty()) addBreak(points.x.back());
    add(earlier);
    if (later != earlier) add(later);
  }
  if (ordered && last > 0 && last < x.size() && x[last] - x[last - 1] <= gap && std::isfinite(values.at(last))) {
    add(last);
  }
  return points;
}

ValueRange paddedRange(const ValueRange& range) {
  const double span = range.max - range.min;
  // 0 to 100 becomes -5 to 105. A constant gets 5 % of its size but at least 0.5, so the axis
  // never has zero height: 200 gives 190 to 210, 0 gives -0.5 to 0.5.
  const double margin = span > 0 ? span * kRangeMargin : std::max(std::abs(range.max) * kRangeMargin, 0.5);
  return {range.min - margin, range.max + margin};
}

std::optional<TrackerPlace> trackerPlace(const Timeline& timeline, double x) {
  const auto record = timeline.nearest(x);
  if (!record) return std::nullopt;
  const double distance = timeline.at(*record) - x;
  // The distance is negative when the record lies before x. The flag is set beyond half the gap
  // threshold; with an infinite threshold it stays false.
  return TrackerPlace{*record, distance, std::abs(distance) > timeline.gapThreshold() / 2};
}

// The sign is dropped and the span rounded to whole milliseconds: 90 061 000 becomes "1 д
// 01:01:01".
QString spanText(double milliseconds, const QLocale& locale) {
  auto total = static_cast<int64_t>(std::llround(std::abs(milliseconds)));
  const int64_t days = total / 86'400'000;
  total %= 86'400'000;
  auto two = [](int64_t value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); };
  QString text = two(total / 3'600'000) + u':' + two(total / 60'000 % 60) + u':' + two(total / 1000 % 60);
  // Milliseconds appear only below one day and when not zero: 1500 gives 00:00:01 followed by the
  // locale's decimal point and 500.
  if (days == 0 && total % 1000 != 0) {
    text += locale.decimalPoint() + QStringLiteral("%1").arg(total % 1000, 3, 10, QLatin1Char('0'));
  }
  return days > 0 ? QStringLiteral("%1 д %2").arg(days).arg(text) : text;
}

}  // namespace ctljournal
