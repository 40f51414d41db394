#include "ctlaccess/services/clock_offset.h"

#include <QTimeZone>
#include <algorithm>
#include <cmath>
#include <thread>

#include "ctlaccess/services/clock.h"
#include "ctlaccess/services/object_read.h"

namespace ctlaccess {
namespace {

using namespace std::chrono;

// Time for the estimator's own arithmetic and the host between two reads.
constexpr double kSlack = 0.002;

class SystemClock final : public LocalClock {
 public:
  // To the microsecond: a read over a fast line takes less than a
  // millisecond, and a time cut to the millisecond would put its bounds off
  // by more than the read took.
  CivilSeconds now() override {
    const auto micros = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(micros / 1000);
    return CivilSecondsOf(local) + static_cast<double>(micros % 1000) / 1e6;
  }
  void waitUntil(CivilSeconds moment) override {
    const double wait = moment - now();
    if (wait > 0) std::this_thread::sleep_for(duration<double>(wait));
  }
};

// A read after the first: its failure is not shown (the measurement goes on
// without it).
Outcome<ControllerDateTime> ReadControllerClockQuietly(ProgramState& state) {
  const ExchangeScope busy(state);
  if (!busy.taken()) return busyFailure();
  return ReadTypedObject<ControllerDateTime>(state.transport(), Operation::ClockRead, false);
}

}  // namespace

void ClockOffsetEstimator::add(const ClockRead& read) {
  if (!start_) start_ = read.sentAt;
  const double took = std::max(0.0, read.answeredAt - read.sentAt);
  shortestAttempt_ = shortestAttempt_ ? std::min(*shortestAttempt_, took) : took;
  if (!read.shown || read.answeredAt < read.sentAt) {
    ++failed_;
    return;
  }
  // The controller showed S at some moment t of [sentAt, answeredAt]:
  // S <= t + offset < S + 1.
  const double low = static_cast<double>(*read.shown) - read.answeredAt;
  const double high = static_cast<double>(*read.shown) + 1.0 - read.sentAt;
  const double roundTrip = read.answeredAt - read.sentAt;
  if (reads_ == 0 || low >= high_ || high <= low_) {
    // The first read, or one that cannot be squared with those before (the
    // clock was set meanwhile): the estimate starts afresh from it.
    failed_ += reads_;
    reads_ = 1;
    low_ = low;
    high_ = high;
    lowAt_ = read.answeredAt;
    highAt_ = read.sentAt;
  } else {
    if (low > low_) {
      low_ = low;
      lowAt_ = read.answeredAt;
    }
    if (high < high_) {
      high_ = high;
      highAt_ = read.sentAt;
    }
    ++reads_;
  }
  shortestRoundTrip_ = shortestRoundTrip_ ? std::min(*shortestRoundTrip_, roundTrip) : roundTrip;
}

std::optional<CivilSeconds> ClockOffsetEstimator::nextReadAt(CivilSeconds now) const {
  if (!start_) return now;
  if (reads_ + failed_ >= limits_.maxReads) return std::nullopt;
  const double roundTrip = shortestRoundTrip_.value_or(shortestAttempt_.value_or(0));
  if (reads_ == 0) return now + roundTrip <= *start_ + limits_.span ? std::optional(now) : std::nullopt;
  const double width = high_ - low_;
  const double goal = limits_.goal > 0 ? limits_.goal : roundTrip / 2 + kSlack;
  if (width / 2 <= goal) return std::nullopt;
  // The second changes at local times k - offset, so somewhere in
  // [k - high, k - low) of every second k. The next read tests whether the
  // change has come by a point of that window: a step into it that is long
  // where the window is wide (a read that comes too early costs only its
  // round trip, and the next one follows at once), half of it at the end. A
  // window already under way is tested at once, not a second later.
  // The step is never so short that the reads left cannot cross the window:
  // on a fast line the reads, not the time, run out first.
  const double readsLeft = limits_.maxReads - reads_ - failed_;
  const double step =
      std::min(width / 2, std::max({1.5 * roundTrip, std::sqrt(roundTrip * width), width / readsLeft}));
  const double earliest = now + roundTrip / 2;  // the middle of a read sent now
  double windowStart = std::floor(earliest + high_) - high_;
  if (earliest > windowStart + width - roundTrip / 2) windowStart += 1;
  const double middle = std::max(windowStart + step, earliest);
  const double send = middle - roundTrip / 2;
  if (send + roundTrip > *start_ + limits_.span) return std::nullopt;
  return send;
}

std::optional<ClockOffset> ClockOffsetEstimator::result() const {
  if (reads_ == 0) return std::nullopt;
  return ClockOffset{(low_ + high_) / 2, (high_ - low_) / 2, reads_, failed_, (lowAt_ + highAt_) / 2, {}};
}

std::optional<int64_t> CivilSecondsOf(const ControllerDateTime& value) {
  const year_month_day date{year{value.year}, month{value.month}, day{value.day}};
  if (!date.ok() || value.hour > 23 || value.minute > 59 || value.second > 59) return std::nullopt;
  const sys_seconds moment = sys_days{date} + hours{value.hour} + minutes{value.minute} + seconds{value.second};
  return moment.time_since_epoch().count();
}

CivilSeconds CivilSecondsOf(const QDateTime& local) {
  const QDateTime asUtc(local.date(), local.time(), Qt::UTC);
  return static_cast<double>(asUtc.toMSecsSinceEpoch()) / 1000.0;
}

LocalClock& SystemLocalClock() {
  static SystemClock clock;
  return clock;
}

Outcome<ClockOffset> MeasureClockOffset(ProgramState& state, LocalClock& clock) {
  ClockOffsetEstimator estimator;
  bool first = true;
  for (auto at = estimator.nextReadAt(clock.now()); at; at = estimator.nextReadAt(clock.now())) {
    clock.waitUntil(*at);
    ClockRead read;
    read.sentAt = clock.now();
    const auto shown = first ? ReadControllerClock(state) : ReadControllerClockQuietly(state);
    read.answeredAt = clock.now();
    if (shown) {
      read.shown = CivilSecondsOf(*shown);
    } else if (first || shown.failure().kind == FailureClass::Stopped || shown.failure().kind == FailureClass::Busy) {
      return shown.failure();
    }
    first = false;
    estimator.add(read);
  }
  if (auto offset = estimator.result()) {
    const double ago = clock.now() - offset->at;
    offset->atUtc = QDateTime::currentDateTimeUtc().addMSecs(-std::llround(ago * 1000));
    return *offset;
  }
  Failure failure(FailureClass::Damaged);
  failure.operation = Operation::ClockRead;
  failure.text = QStringLiteral("the controller's clock shows no real date");
  return failure;
}

}  // namespace ctlaccess
