#pragma once
// What the plot draws, reduced to what its width can show: for each pixel
// column of the visible time range the smallest and the largest value of a
// variable, so that a redraw costs the plot's width, not the journal's length.
#include <QList>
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

  // The dated records within [from, to], in record order.
  std::vector<std::size_t> recordsBetween(double from, double to) const;
  // The dated record nearest to `x`; nothing without a dated record.
  std::optional<std::size_t> nearest(double x) const;

 private:
  std::vector<double> x_;
  bool ordered_ = true;
  std::optional<std::pair<double, double>> span_;
};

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

  float at(std::size_t record) const { return values_[record]; }
  // Nothing when no value has a number.
  const std::optional<ValueRange>& range() const { return range_; }

 private:
  std::vector<float> values_;
  std::optional<ValueRange> range_;
};

struct SeriesPoints {
  QList<double> x;
  QList<double> y;
};

// The points of a variable for [from, to] on a plot `columns` pixels wide: in
// each column the record of the smallest and the one of the largest value, in
// time order, and the nearest record beyond each end so that the line reaches
// the edges. Records without a date and values without a number are left out.
// `normalised` maps the variable's range onto 0..1.
SeriesPoints decimatedSeries(const Timeline& timeline, const PlotValues& values, double from, double to, int columns,
                             bool normalised = false);

// Which axis each variable goes on when like values share one: a variable
// joins the group of the smallest magnitude within ten times its own. Groups
// are numbered from 0 in the order of the variables given; a variable without
// a range goes with the first group.
std::vector<int> axisGroups(const std::vector<std::optional<ValueRange>>& ranges);

// The readout under the cursor: the nearest record's time, then each given
// variable's name and value.
QString cursorReadout(const zarven::JournalReader& journal, const Timeline& timeline, double x,
                      const std::vector<std::size_t>& variables);

}  // namespace ctljournal
