#include "ctlaccess/core/portion_sizer.h"

#include <algorithm>
#include <array>
#include <cmath>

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
// The damaged share of answers is taken as at most this, so a line that
// damages everything still has a finite rate.
constexpr double kMostDamaged = 0.99;

}  // namespace

AdaptivePortionSize::AdaptivePortionSize(std::span<const uint16_t> sizes, double characterSeconds)
    : characterSeconds_(characterSeconds), characterSecondsKnown_(characterSeconds > 0) {
  timing_.perCharacter = characterSeconds;
  sizeCount_ = std::min(sizes.size(), sizes_.size());
  std::copy_n(sizes.begin(), sizeCount_, sizes_.begin());
  current_ = *std::max_element(sizes_.begin(), sizes_.begin() + static_cast<std::ptrdiff_t>(sizeCount_));
}

double AdaptivePortionSize::byteDamageRate() const {
  if (exposedBytes_ <= 0 || damaged_ <= 0) return 0;
  const double damagedShare = std::min(damaged_ / exposedAnswers_, kMostDamaged);
  return -std::log1p(-damagedShare) / meanExposed();
}

// The least-squares fit of an attempt's mean seconds in a portion,
// y = c x + T + D z, with x the answer's characters and z the share of the
// portion's attempts that came damaged: a damaged answer costs more than a
// whole one, since the library lets the line settle after it.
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

double AdaptivePortionSize::expectedGoodput(uint16_t size) const {
  const double whole = std::pow(1 - byteDamageRate(), size + kAnswerOverhead);
  // Per whole portion: 1/whole attempts, of which 1/whole - 1 damaged.
  const double seconds = (size + kAnswerOverhead) * timing_.perCharacter + timing_.fixed + timing_.damagedExtra * (1 - whole);
  return seconds > 0 ? size * whole / seconds : size * whole;
}

void AdaptivePortionSize::portionRead(const PortionReport& report) {
  SizeRecord& sized = record_[report.size];
  const int answers = report.damagedAttempts + (report.whole ? 1 : 0);
  sized.portions += report.whole ? 1 : 0;
  sized.attempts += static_cast<uint64_t>(answers);
  sized.damaged += static_cast<uint64_t>(report.damagedAttempts);

  damaged_ = kDecay * damaged_ + report.damagedAttempts;
  exposedBytes_ = kDecay * exposedBytes_ + answers * (report.size + kAnswerOverhead);
  exposedAnswers_ = kDecay * exposedAnswers_ + answers;
  // Only portions whose every attempt came back (damaged or whole) tell the
  // time an attempt takes; a silent attempt waits out its time-out. Unlike
  // the noise, the line's timing does not change in a read, and the few
  // portions at another size that tell the character time from the fixed
  // time must not be forgotten after a long run at one size: every attempt
  // counts alike.
  if (report.whole && report.silentAttempts == 0 && answers > 0) {
    const double x = report.size + kAnswerOverhead;
    const double z = static_cast<double>(report.damagedAttempts) / answers;
    const double y = report.seconds / answers;
    fit_.weight += 1;
    fit_.x += x;
    fit_.z += z;
    fit_.y += y;
    fit_.xx += x * x;
    fit_.zz += z * z;
    fit_.xz += x * z;
    fit_.xy += x * y;
    fit_.zy += z * y;
    fitTiming();
  }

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
    parts << QStringLiteral("%1 bytes: %2 portions, %3% of answers damaged").arg(size).arg(sized.portions).arg(damaged, 0, 'f', 1);
  }
  return parts.join(QStringLiteral("; "));
}

}  // namespace ctlaccess
