#pragma once
// What the strips draw, reduced to what their width can show: for each pixel
// column of the visible time range the smallest and the largest value of a
// variable, so that a redraw costs the strip's width, not the journal's
// length, and a single record's spike is still drawn at full range. A gap in
// the records breaks the line instead of bridging it.
#include <QList>
#include <QLocale>
#include <QString>
#include <cstddef>
#include <optional>
#include <vector>

#include "zarven/journal_reader.h"

namespace ctljournal {

// Each record's moment as the plot's x: milliseconds since 1970 as stored (no
// time zone); NaN for a stamp that is no date.
class Timeline {
 public:
  explicit Timeline(const zarven::JournalReader& journal);

  std::size_t size() const { return x_.size(); }
  double at(std::size_t record) const { return x_[record]; }
  const std::vector<double>& moments() const { return x_; }
  // Every record dated and none earlier than the one before: ranges are then
  // found by binary search, otherwise by a pass over all records.
  bool ordered() const { return ordered_; }
  // The earliest and latest dated moments; nothing without a dated record.
  std::optional<std::pair<double, double>> span() const { return span_; }

  // The journal's usual step between records: the median of the steps
  // between consecutive dated records, 0 when there are none.
  double usualStep() const { return usualStep_; }
  // A step longer than this is a gap in the records, which a line does not
  // bridge; infinite when the journal has no usual step.
  double gapThreshold() const;
  // In a timeline in order, the records that follow a gap, ascending.
  const std::vector<std::size_t>& gapEnds() const { return gapEnds_; }

  // The dated records within [from, to], in record order.
  std::vector<std::size_t> recordsBetween(double from, double to) const;
  // The dated record nearest to `x`; nothing without a dated record.
  std::optional<std::size_t> nearest(double x) const;

 private:
  std::vector<double> x_;
  bool ordered_ = true;
  std::optional<std::pair<double, double>> span_;
  double usualStep_ = 0;
  std::vector<std::size_t> gapEnds_;
};

// A gap is a step this many times the usual one or longer.
inline constexpr double kGapSteps = 5.0;

// A variable's smallest and largest value over the journal, values without a
// number left out.
struct ValueRange {
  double min = 0;
  double max = 0;
};

// One variable's values as the plot draws them, decoded once when the
// variable is first plotted, so that a redraw reads a plain array. Single
// precision: a 32-bit integer may be off in its last digits here, which no
// plot can show; the table and the cursor read the journal itself.
class PlotValues {
 public:
  PlotValues(const zarven::JournalReader& journal, std::size_t variable);
  // The values of several variables, read in one pass over the journal: a
  // large journal is read once, not once a variable.
  static std::vector<PlotValues> read(const zarven::JournalReader& journal, const std::vector<std::size_t>& variables);

  float at(std::size_t record) const { return values_[record]; }
  const float* data() const { return values_.data(); }
  // Nothing when no value has a number.
  const std::optional<ValueRange>& range() const { return range_; }
  // An integer variable that takes only a few values over the journal (a
  // mode, a state, a switch): drawn as steps, each value held until the next
  // record.
  bool isState() const { return state_; }

 private:
  PlotValues() = default;
  // Takes record `record`'s value; `distinct` holds the values seen while there are few.
  void take(std::size_t record, const zarven::Value& stored, std::vector<int64_t>& distinct);

  std::vector<float> values_;
  std::optional<ValueRange> range_;
  bool state_ = false;
};

// An integer variable with at most this many distinct values is a state.
inline constexpr std::size_t kMostStateValues = 16;

struct SeriesPoints {
  QList<double> x;
  QList<double> y;  // NaN where the line breaks
  // The smallest and largest value within [from, to]; nothing when no record
  // there has a number.
  std::optional<ValueRange> visible;
};

// The points of a variable for [from, to] on a plot `columns` pixels wide: in
// each column the record of the smallest and the one of the largest value, in
// time order, and the nearest record beyond each end so that the line reaches
// the edges. Where a gap of the timeline lies between two columns, a point
// without a value breaks the line. Records without a date and values without
// a number are left out. `normalised` maps the variable's range onto 0..1.
SeriesPoints decimatedSeries(const Timeline& timeline, const PlotValues& values, double from, double to, int columns,
                             bool normalised = false);

// The span a strip's Y axis shows for values within `range`: a margin of a
// twentieth each side, and a span around a value that does not change.
ValueRange paddedRange(const ValueRange& range);

// What the tracker reads at `x`: the nearest record, and whether it lies so
// far from `x` (more than half a gap) that `x` falls where the journal has no
// records.
struct TrackerPlace {
  std::size_t record = 0;
  double distance = 0;  // ms from x to the record's moment, signed: the record later when positive
  bool far = false;
};
std::optional<TrackerPlace> trackerPlace(const Timeline& timeline, double x);

// "2 д 03:04:05" or "03:04:05,250": a span of milliseconds as the tracker
// states how far the nearest record is.
QString spanText(double milliseconds, const QLocale& locale);

}  // namespace ctljournal
