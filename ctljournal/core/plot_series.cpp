#include "ctljournal/core/plot_series.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <QStringList>
#include <map>

#include "ctljournal/core/records_model.h"

namespace ctljournal {
namespace {

constexpr double kNoDate = std::numeric_limits<double>::quiet_NaN();

double magnitude(const ValueRange& range) { return std::max(std::abs(range.min), std::abs(range.max)); }

}  // namespace

Timeline::Timeline(const zarven::JournalReader& journal) : x_(journal.recordCount(), kNoDate) {
  for (std::size_t i = 0; i < x_.size(); ++i) {
    if (const auto ms = zarven::millisecondsSinceEpoch(journal.time(i))) x_[i] = static_cast<double>(*ms);
    if (std::isnan(x_[i]) || (i > 0 && !(x_[i - 1] <= x_[i]))) ordered_ = false;
    if (!std::isnan(x_[i])) {
      span_ = span_ ? std::pair{std::min(span_->first, x_[i]), std::max(span_->second, x_[i])} : std::pair{x_[i], x_[i]};
    }
  }
}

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
    const auto after = static_cast<std::size_t>(std::lower_bound(x_.begin(), x_.end(), x) - x_.begin());
    if (after == 0) return 0;
    if (after == x_.size()) return x_.size() - 1;
    return x - x_[after - 1] <= x_[after] - x ? after - 1 : after;
  }
  std::optional<std::size_t> best;
  for (std::size_t i = 0; i < x_.size(); ++i) {
    if (!std::isnan(x_[i]) && (!best || std::abs(x_[i] - x) < std::abs(x_[*best] - x))) best = i;
  }
  return best;
}

PlotValues::PlotValues(const zarven::JournalReader& journal, std::size_t variable) : values_(journal.recordCount()) {
  for (std::size_t i = 0; i < values_.size(); ++i) {
    const double value = journal.value(i, variable).number();
    values_[i] = static_cast<float>(value);
    if (!std::isfinite(value)) continue;
    range_ = range_ ? ValueRange{std::min(range_->min, value), std::max(range_->max, value)} : ValueRange{value, value};
  }
}

SeriesPoints decimatedSeries(const Timeline& timeline, const PlotValues& values, double from, double to, int columns,
                             bool normalised) {
  SeriesPoints points;
  if (columns <= 0 || !(to > from)) return points;
  const std::optional<ValueRange>& range = values.range();
  const double low = normalised && range ? range->min : 0.0;
  const double width = normalised && range ? range->max - range->min : 1.0;
  auto valueOf = [&](std::size_t record) {
    const double value = values.at(record);
    if (!normalised || !range) return value;
    return width > 0 ? (value - low) / width : 0.5;
  };
  auto add = [&](std::size_t record, double value) {
    points.x.append(timeline.at(record));
    points.y.append(value);
  };

  // In time order the visible records are found by binary search; otherwise
  // every record is looked at.
  const std::vector<double>& x = timeline.moments();
  std::size_t first = 0;
  std::size_t last = x.size();
  if (timeline.ordered()) {
    first = static_cast<std::size_t>(std::lower_bound(x.begin(), x.end(), from) - x.begin());
    last = static_cast<std::size_t>(std::upper_bound(x.begin(), x.end(), to) - x.begin());
  }
  struct Extremes {
    std::size_t low = 0;  // the records of the smallest and largest value
    std::size_t high = 0;
    float min = 0;
    float max = 0;
  };
  std::vector<std::optional<Extremes>> byColumn(static_cast<std::size_t>(columns));
  const double scale = columns / (to - from);
  for (std::size_t record = first; record < last; ++record) {
    if (!(x[record] >= from && x[record] <= to)) continue;
    const float value = values.at(record);
    if (!std::isfinite(value)) continue;
    auto& column = byColumn[static_cast<std::size_t>(std::min(columns - 1, static_cast<int>((x[record] - from) * scale)))];
    if (!column) {
      column = Extremes{record, record, value, value};
    } else if (value < column->min) {
      column->low = record;
      column->min = value;
    } else if (value > column->max) {
      column->high = record;
      column->max = value;
    }
  }

  // The nearest records beyond each end, so that the line reaches the edges.
  auto addBeyond = [&](std::size_t record) {
    if (std::isfinite(values.at(record))) add(record, valueOf(record));
  };
  if (timeline.ordered() && first > 0) addBeyond(first - 1);
  for (const auto& column : byColumn) {
    if (!column) continue;
    const bool lowFirst = x[column->low] < x[column->high] || (x[column->low] == x[column->high] && column->low < column->high);
    add(lowFirst ? column->low : column->high, valueOf(lowFirst ? column->low : column->high));
    if (column->low != column->high) add(lowFirst ? column->high : column->low, valueOf(lowFirst ? column->high : column->low));
  }
  if (timeline.ordered() && last < x.size()) addBeyond(last);
  return points;
}

std::vector<int> axisGroups(const std::vector<std::optional<ValueRange>>& ranges) {
  // Magnitudes in ascending order; a group holds those within ten times its smallest.
  std::vector<std::pair<double, std::size_t>> sorted;
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    if (ranges[i]) sorted.emplace_back(magnitude(*ranges[i]), i);
  }
  std::sort(sorted.begin(), sorted.end());
  std::vector<int> bucket(ranges.size(), -1);
  int buckets = 0;
  double smallest = 0;
  for (std::size_t k = 0; k < sorted.size(); ++k) {
    if (k == 0 || sorted[k].first > 10 * smallest) {
      smallest = sorted[k].first;
      ++buckets;
    }
    bucket[sorted[k].second] = buckets - 1;
  }
  // Number the groups in the order of the variables; one without a range joins the first.
  std::vector<int> groups(ranges.size(), 0);
  std::map<int, int> numbered;
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    if (bucket[i] < 0) continue;
    const auto [at, added] = numbered.try_emplace(bucket[i], static_cast<int>(numbered.size()));
    groups[i] = at->second;
  }
  return groups;
}

QString cursorReadout(const zarven::JournalReader& journal, const Timeline& timeline, double x,
                      const std::vector<std::size_t>& variables) {
  const auto record = timeline.nearest(x);
  if (!record) return {};
  QStringList parts{QStringLiteral("Запись %1, %2").arg(*record + 1).arg(recordTimeText(journal.time(*record)))};
  for (const std::size_t variable : variables) {
    parts << QStringLiteral("%1 = %2")
                 .arg(QString::fromStdString(journal.header().variables[variable].name),
                      valueText(journal.value(*record, variable)));
  }
  return parts.join(QStringLiteral("; "));
}

}  // namespace ctljournal
