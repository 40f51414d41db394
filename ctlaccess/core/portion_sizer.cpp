#include "ctlaccess/core/portion_sizer.h"

#include <algorithm>
#include <cmath>

namespace ctlaccess {
namespace {

// An answer's bytes that noise can hit: the frame's 6 and the portion head's
// 10 around the data; an exchange's characters on the line: the request's 16
// frame bytes as well.
constexpr double kAnswerOverhead = 16;
constexpr double kExchangeOverhead = 32;
// Each portion weighs this much more than the one before: the last thirty or
// so portions make the measure, so it follows a line whose noise changes.
constexpr double kDecay = 0.97;
// A size must promise this much more than the present one, over this many
// portions in a row and after at least as many at the present one.
constexpr double kBetterBy = 1.05;
constexpr int kPortionsBeforeChange = 8;
// The damaged share of answers is taken as at most this, so a line that
// damages everything still has a finite rate.
constexpr double kMostDamaged = 0.99;

}  // namespace

AdaptivePortionSize::AdaptivePortionSize(std::span<const uint16_t> sizes, double characterSeconds)
    : characterSeconds_(characterSeconds), characterSecondsKnown_(characterSeconds > 0) {
  sizeCount_ = std::min(sizes.size(), sizes_.size());
  std::copy_n(sizes.begin(), sizeCount_, sizes_.begin());
  current_ = *std::max_element(sizes_.begin(), sizes_.begin() + static_cast<std::ptrdiff_t>(sizeCount_));
}

double AdaptivePortionSize::byteDamageRate() const {
  if (exposedBytes_ <= 0 || damaged_ <= 0) return 0;
  const double damagedShare = std::min(damaged_ / exposedAnswers_, kMostDamaged);
  return -std::log1p(-damagedShare) / meanExposed();
}

double AdaptivePortionSize::attemptSeconds(uint16_t size) const {
  const double characters = size + kExchangeOverhead;
  double perCharacter = characterSeconds_;
  double turnaround = 0;
  if (fitWeight_ > 0) {
    const double meanCharacters = fitCharacters_ / fitWeight_;
    const double meanSeconds = fitSeconds_ / fitWeight_;
    const double spread = fitCharactersSquared_ / fitWeight_ - meanCharacters * meanCharacters;
    if (!characterSecondsKnown_) {
      // Attempts of one length alone cannot tell the line's time from the
      // turnaround: all of it counts as line time until another length is seen.
      perCharacter = spread > 1 ? (fitProduct_ / fitWeight_ - meanCharacters * meanSeconds) / spread
                                : meanSeconds / meanCharacters;
      perCharacter = std::max(perCharacter, 0.0);
    }
    turnaround = std::max(meanSeconds - perCharacter * meanCharacters, 0.0);
  }
  return characters * perCharacter + turnaround;
}

double AdaptivePortionSize::expectedGoodput(uint16_t size) const {
  const double whole = std::pow(1 - byteDamageRate(), size + kAnswerOverhead);
  const double seconds = attemptSeconds(size);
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
  // time an attempt takes; a silent attempt waits out its time-out.
  if (report.whole && report.silentAttempts == 0 && answers > 0) {
    const double characters = report.size + kExchangeOverhead;
    const double seconds = report.seconds / answers;
    fitWeight_ = kDecay * fitWeight_ + 1;
    fitCharacters_ = kDecay * fitCharacters_ + characters;
    fitSeconds_ = kDecay * fitSeconds_ + seconds;
    fitCharactersSquared_ = kDecay * fitCharactersSquared_ + characters * characters;
    fitProduct_ = kDecay * fitProduct_ + characters * seconds;
  }

  ++portionsSinceChange_;
  uint16_t best = current_;
  for (std::size_t i = 0; i < sizeCount_; ++i) {
    if (expectedGoodput(sizes_[i]) > expectedGoodput(best)) best = sizes_[i];
  }
  // A size is taken once it has promised clearly more for a run of portions,
  // not on one lucky or unlucky answer.
  if (best == current_ || expectedGoodput(best) <= kBetterBy * expectedGoodput(current_)) {
    candidateRun_ = 0;
    return;
  }
  candidateRun_ = best == candidate_ ? candidateRun_ + 1 : 1;
  candidate_ = best;
  if (candidateRun_ >= kPortionsBeforeChange && portionsSinceChange_ >= kPortionsBeforeChange) {
    current_ = best;
    portionsSinceChange_ = 0;
    candidateRun_ = 0;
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
