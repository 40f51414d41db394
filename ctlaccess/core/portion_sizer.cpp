#include "ctlaccess/core/portion_sizer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace ctlaccess {
namespace {

// An answer's bytes besides the data, which noise can hit and which the line
// carries: the frame's 6 and the portion head's 10. The request's 16 bytes
// are the same at every size, so they are part of the measured fixed time T:
// a device server that takes the request at once does not pay them in line
// time, and a size chosen as if it did would be too large.
constexpr double kAnswerOverhead = 16;
// Each portion weighs this much more than the one before: the last twenty or
// so portions make the measure, so it follows a line whose noise changes.
constexpr double kDecay = 0.95;
// What was measured at a size no longer in use fades more slowly: how the
// damage grows with length, which sizes apart tell, changes less often than
// how much there is.
constexpr double kOtherSizeDecay = 0.98;
// How much more a size must promise than the present one, and over how
// many portions in a row (and after at least as many at the present one),
// before it is taken. A small margin wants a long run, so a lucky or unlucky
// answer moves nothing. A large margin is no fluke, and on a line that
// damages most long answers each portion waited costs several attempts,
// while a portion too short costs little: twice as much is followed at once.
struct Move {
  double margin;
  int portions;
};
constexpr std::array<Move, 3> kMoves{{{1.03, 6}, {1.25, 3}, {2.0, 1}}};
// The damaged share of answers, and the silent share of attempts, are taken
// as at most this, so a line that damages or swallows everything still has a
// finite rate.
constexpr double kMostDamaged = 0.99;
// How likely damage that does not grow with length is held before the
// answers at two sizes tell: a noisy line mostly damages bytes.
constexpr double kFrameNoisePrior = 0.1;
// The most damage per byte the fit considers: every answer damaged.
constexpr double kMostByteDamage = 0.05;
// A size whose answers weigh less than this, decayed, is no longer measured:
// its damage belongs to a line that has changed since.
constexpr double kLeastAnswers = 1;
// At a size measured, the whole share measured there counts, with the
// fitted model's as this many answers more, so that a few lucky or unlucky
// answers do not decide.
constexpr double kModelAnswers = 2;
// Damaged answers at one size within a portion before its next attempt asks
// for half as much.
constexpr int kDamagedBeforeHalving = 3;
// Portions at one size after which the next larger size is tried when
// nothing is measured there any more: damage measured at one size counts as
// growing with length, so only a larger size measured can show that it does
// not, and that the portion was made small for nothing.
constexpr int kPortionsBeforeTryingLarger = 50;

}  // namespace

AdaptivePortionSize::AdaptivePortionSize(std::span<const uint16_t> sizes, double characterSeconds)
    : characterSeconds_(characterSeconds), characterSecondsKnown_(characterSeconds > 0) {
  timing_.perCharacter = characterSeconds;
  sizeCount_ = std::min(sizes.size(), sizes_.size());
  std::copy_n(sizes.begin(), sizeCount_, sizes_.begin());
  current_ = *std::max_element(sizes_.begin(), sizes_.begin() + static_cast<std::ptrdiff_t>(sizeCount_));
}

double AdaptivePortionSize::byteDamageRate() const { return -std::expm1(-byteDamage_); }

double AdaptivePortionSize::frameDamageRate() const { return frameWeight_ * (1 - frameWhole_); }

double AdaptivePortionSize::silentRate() const {
  return attempts_ > 0 ? std::min(silent_ / attempts_, kMostDamaged) : 0.0;
}

uint16_t AdaptivePortionSize::retrySize(uint16_t size, std::span<const AttemptReport> attempts) {
  const auto damagedHere = std::ranges::count_if(
      attempts, [size](const AttemptReport& a) { return a.size == size && a.outcome == AttemptOutcome::Damaged; });
  if (damagedHere < kDamagedBeforeHalving) return size;
  uint16_t half = 0;
  for (std::size_t i = 0; i < sizeCount_; ++i) {
    if (sizes_[i] <= size / 2) half = std::max(half, sizes_[i]);
  }
  return half == 0 ? size : half;
}

// The least-squares fit of an answered attempt's seconds, y = c x + T + D z,
// with x the answer's characters and z 1 for a damaged answer: a damaged
// answer costs more than a whole one, since the library lets the line settle
// after it.
void AdaptivePortionSize::fitTiming() {
  const double w = fit_.weight;
  const double mx = fit_.x / w, mz = fit_.z / w, my = fit_.y / w;
  const double sxx = fit_.xx / w - mx * mx, szz = fit_.zz / w - mz * mz, sxz = fit_.xz / w - mx * mz;
  const double sxy = fit_.xy / w - mx * my, szy = fit_.zy / w - mz * my;
  // Spreads below these tell nothing: one answer length, or no damage seen.
  constexpr double kLengthSpread = 1;
  constexpr double kDamageSpread = 1e-6;
  double perCharacter = characterSeconds_;
  double damagedExtra = 0;
  if (characterSecondsKnown_) {
    if (szz > kDamageSpread) damagedExtra = (szy - perCharacter * sxz) / szz;
  } else if (const double det = sxx * szz - sxz * sxz; sxx > kLengthSpread && szz > kDamageSpread && det > 1e-9 * sxx * szz) {
    perCharacter = (sxy * szz - szy * sxz) / det;
    damagedExtra = (szy * sxx - sxy * sxz) / det;
  } else if (sxx > kLengthSpread) {
    perCharacter = sxy / sxx;
  } else {
    // Attempts of one length alone cannot tell the line's time from the
    // fixed time: all of it counts as line time until another length is seen.
    if (szz > kDamageSpread) damagedExtra = szy / szz;
    perCharacter = (my - std::max(damagedExtra, 0.0) * mz) / mx;
  }
  timing_.perCharacter = std::max(perCharacter, 0.0);
  timing_.damagedExtra = std::max(damagedExtra, 0.0);
  timing_.fixed = std::max(my - timing_.perCharacter * mx - timing_.damagedExtra * mz, 0.0);
}

// The damage measured at the sizes in use, judged between the two kinds of
// noise: damage that grows with length, whole with exp(-beta (n + 16)), and
// damage the same at every length, whole with q. Each is fitted by most
// likelihood; their likelihoods then weigh them against the prior, which
// holds the first the likelier. Measured at one size, both fit alike and the
// prior decides; measured at two, the data soon do.
void AdaptivePortionSize::fitDamage() {
  struct Point {
    double x, whole, damaged;
  };
  std::vector<Point> points;
  double whole = 0, damaged = 0;
  for (const auto& [size, measured] : exposure_) {
    if (measured.answers < kLeastAnswers) continue;
    points.push_back({size + kAnswerOverhead, measured.answers - measured.damaged, measured.damaged});
    whole += measured.answers - measured.damaged;
    damaged += measured.damaged;
  }
  if (points.empty() || damaged <= 0) {
    byteDamage_ = 0;
    frameWhole_ = 1;
    frameWeight_ = kFrameNoisePrior;
    return;
  }
  const auto logLikelihood = [&](auto wholeAt) {
    double sum = 0;
    for (const Point& point : points) {
      const double p = std::clamp(wholeAt(point.x), 1 - kMostDamaged, 1 - 1e-12);
      sum += point.whole * std::log(p) + point.damaged * std::log1p(-p);
    }
    return sum;
  };
  frameWhole_ = std::max(whole / (whole + damaged), 1 - kMostDamaged);
  // The likelihood's slope in beta falls as beta grows: halve the interval
  // where it changes sign.
  double low = 0, high = kMostByteDamage;
  for (int step = 0; step < 60; ++step) {
    const double beta = (low + high) / 2;
    double slope = 0;
    for (const Point& point : points) {
      const double p = std::exp(-beta * point.x);
      slope += -point.whole * point.x + point.damaged * point.x * p / std::max(1 - p, 1e-12);
    }
    (slope > 0 ? low : high) = beta;
  }
  byteDamage_ = (low + high) / 2;
  const double perByte = logLikelihood([&](double x) { return std::exp(-byteDamage_ * x); });
  const double perFrame = logLikelihood([&](double) { return frameWhole_; });
  const double odds = kFrameNoisePrior / (1 - kFrameNoisePrior) * std::exp(std::clamp(perFrame - perByte, -50.0, 50.0));
  frameWeight_ = odds / (1 + odds);
}

double AdaptivePortionSize::wholeShare(uint16_t size) const {
  const double fitted =
      (1 - frameWeight_) * std::exp(-byteDamage_ * (size + kAnswerOverhead)) + frameWeight_ * frameWhole_;
  const auto measured = exposure_.find(size);
  if (measured == exposure_.end() || measured->second.answers < kLeastAnswers) return fitted;
  const Exposure& at = measured->second;
  return std::max((at.answers - at.damaged + kModelAnswers * fitted) / (at.answers + kModelAnswers), 1 - kMostDamaged);
}

double AdaptivePortionSize::expectedGoodput(uint16_t size) const {
  const double x = size + kAnswerOverhead;
  const double whole = wholeShare(size);
  const double silent = silentRate();
  const double silentSeconds = silent_ > 0 ? silentSeconds_ / silent_ : 0;
  const double answerSeconds = x * timing_.perCharacter + timing_.fixed + timing_.damagedExtra * (1 - whole);
  // Per whole portion: 1 / ((1 - s) p) attempts, s of them silent and of the
  // answered ones 1 - p damaged.
  const double seconds = (silent * silentSeconds + (1 - silent) * answerSeconds) / ((1 - silent) * whole);
  return seconds > 0 ? size / seconds : size * whole * (1 - silent);
}

void AdaptivePortionSize::learnFrom(const AttemptReport& attempt) {
  switch (attempt.outcome) {
    case AttemptOutcome::Failed: return;
    case AttemptOutcome::Silent:
      attempts_ += 1;
      silent_ += 1;
      silentSeconds_ += attempt.seconds;
      return;
    case AttemptOutcome::Whole:
    case AttemptOutcome::Damaged: break;
  }
  attempts_ += 1;
  const bool damaged = attempt.outcome == AttemptOutcome::Damaged;
  Exposure& measured = exposure_[attempt.size];
  measured.answers += 1;
  measured.damaged += damaged ? 1 : 0;
  // Unlike the noise, the line's timing does not change in a read, and the
  // few attempts at another size that tell the character time from the
  // fixed time must not be forgotten after a long run at one size: every
  // attempt counts alike.
  const double x = attempt.size + kAnswerOverhead;
  const double z = damaged ? 1 : 0;
  const double y = attempt.seconds;
  fit_.weight += 1;
  fit_.x += x;
  fit_.z += z;
  fit_.y += y;
  fit_.xx += x * x;
  fit_.zz += z * z;
  fit_.xz += x * z;
  fit_.xy += x * y;
  fit_.zy += z * y;
}

void AdaptivePortionSize::portionRead(const PortionReport& report) {
  for (auto& [size, measured] : exposure_) {
    const double decay = size == current_ ? kDecay : kOtherSizeDecay;
    measured.answers *= decay;
    measured.damaged *= decay;
  }
  attempts_ *= kDecay;
  silent_ *= kDecay;
  silentSeconds_ *= kDecay;
  for (const AttemptReport& attempt : report.attempts) learnFrom(attempt);

  // The record lists the sizes chosen: the first attempt's (which the end of
  // an area may have cut short) under the portion's size, a smaller one
  // asked after damaged answers under its own.
  const uint16_t first = report.attempts.empty() ? report.size : report.attempts.front().size;
  const auto chosen = [&](uint16_t asked) { return asked == first ? report.size : asked; };
  for (const AttemptReport& attempt : report.attempts) {
    SizeRecord& sized = record_[chosen(attempt.size)];
    sized.attempts += attempt.outcome == AttemptOutcome::Whole || attempt.outcome == AttemptOutcome::Damaged ? 1 : 0;
    sized.damaged += attempt.outcome == AttemptOutcome::Damaged ? 1 : 0;
    sized.silent += attempt.outcome == AttemptOutcome::Silent ? 1 : 0;
  }
  if (report.whole) ++record_[chosen(report.attempts.empty() ? first : report.attempts.back().size)].portions;

  if (fit_.weight > 0) fitTiming();
  fitDamage();
  chooseSize();
}

void AdaptivePortionSize::chooseSize() {
  ++portionsSinceChange_;
  uint16_t best = current_;
  for (std::size_t i = 0; i < sizeCount_; ++i) {
    if (expectedGoodput(sizes_[i]) > expectedGoodput(best)) best = sizes_[i];
  }
  // The present size is left once a smaller one (or a larger one) has
  // promised clearly more for a run of portions, not on one lucky or unlucky
  // answer. Where two neighbours promise about the same, which of them leads
  // may change from portion to portion; the run counts on while the leaders
  // lie on the same side, and the leader at its end is taken.
  const double margin = expectedGoodput(best) / expectedGoodput(current_);
  const int side = best < current_ ? -1 : 1;
  if (best == current_ || margin <= kMoves[0].margin || side != betterSide_) betterRuns_.fill(0);
  betterSide_ = side;
  bool move = false;
  for (std::size_t tier = 0; tier < kMoves.size(); ++tier) {
    betterRuns_[tier] = margin > kMoves[tier].margin ? betterRuns_[tier] + 1 : 0;
    move = move || (betterRuns_[tier] >= kMoves[tier].portions && portionsSinceChange_ >= kMoves[tier].portions);
  }
  if (!move && portionsSinceChange_ >= kPortionsBeforeTryingLarger) {
    uint16_t larger = 0;
    for (std::size_t i = 0; i < sizeCount_; ++i) {
      if (sizes_[i] > current_ && (larger == 0 || sizes_[i] < larger)) larger = sizes_[i];
    }
    const auto measured = exposure_.find(larger);
    if (larger != 0 && (measured == exposure_.end() || measured->second.answers < kLeastAnswers)) {
      best = larger;
      move = true;
    }
  }
  if (move) {
    current_ = best;
    portionsSinceChange_ = 0;
    betterRuns_.fill(0);
  }
}

QString PortionSizeRecordText(const std::map<uint16_t, AdaptivePortionSize::SizeRecord>& record) {
  QStringList parts;
  for (const auto& [size, sized] : record) {
    const double damaged = sized.attempts == 0 ? 0 : 100.0 * static_cast<double>(sized.damaged) / static_cast<double>(sized.attempts);
    QString part = QStringLiteral("%1 bytes: %2 portions, %3% of answers damaged").arg(size).arg(sized.portions).arg(damaged, 0, 'f', 1);
    if (sized.silent > 0) part += QStringLiteral(", %1 attempts unanswered").arg(sized.silent);
    parts << part;
  }
  return parts.join(QStringLiteral("; "));
}

}  // namespace ctlaccess
