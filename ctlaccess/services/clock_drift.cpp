#include "ctlaccess/services/clock_drift.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace ctlaccess {
namespace {

constexpr double kPpm = 1e6;

double secondsBetween(const QDateTime& from, const QDateTime& to) {
  return static_cast<double>(from.msecsTo(to)) / 1000.0;
}

}  // namespace

ClockAssessment AssessClock(std::span<const ClockVisit> visits, const ClockThresholds& thresholds) {
  std::vector<const ClockVisit*> ordered;
  for (const ClockVisit& visit : visits) {
    if (visit.pcTime.isValid() && std::isfinite(visit.offset) && std::isfinite(visit.uncertainty) &&
        visit.uncertainty >= 0) {
      ordered.push_back(&visit);
    }
  }
  std::ranges::stable_sort(ordered, [](const ClockVisit* a, const ClockVisit* b) { return a->pcTime < b->pcTime; });
  ClockAssessment assessment;
  if (ordered.empty()) return assessment;
  const ClockVisit& latest = *ordered.back();
  assessment.offset = latest.offset;
  assessment.offsetFlagged = std::abs(latest.offset) - latest.uncertainty > thresholds.offset;

  // Back from the latest visit to the last set before it: each is a start the
  // offset grew from with no set in between; the one whose time span pays
  // best for its uncertainty measures the drift most closely.
  for (auto it = ordered.rbegin() + 1; it != ordered.rend(); ++it) {
    const ClockVisit& earlier = **it;
    const double span = secondsBetween(earlier.pcTime, latest.pcTime);
    const double startOffset = earlier.set ? 0.0 : earlier.offset;
    const double startUncertainty =
        earlier.set ? earlier.setUncertainty.value_or(kSetUncertainty) : earlier.uncertainty;
    if (span > 0 && std::isfinite(startUncertainty)) {
      const double uncertainty = (latest.uncertainty + startUncertainty) / span * kPpm;
      if (!assessment.drift || uncertainty < assessment.drift->uncertaintyPpm) {
        assessment.drift =
            ClockDrift{(latest.offset - startOffset) / span * kPpm, uncertainty, earlier.pcTime, latest.pcTime, earlier.set};
      }
    }
    if (earlier.set) break;
  }
  if (assessment.drift) {
    assessment.driftFlagged = std::abs(assessment.drift->ppm) - assessment.drift->uncertaintyPpm > thresholds.driftPpm;
  }
  return assessment;
}

}  // namespace ctlaccess
