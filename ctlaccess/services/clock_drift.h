#pragma once
// How fast a controller's clock drifts, from the visits of several rounds:
// each visit read the clock's offset from this computer's (with its
// uncertainty), and perhaps set it. Between two visits with no set between
// them the offset grows by the drift; after a set it grows from about nothing.
#include <QDateTime>
#include <optional>
#include <span>

namespace ctlaccess {

struct ClockVisit {
  QDateTime pcTime;          // this computer's time of the reading, UTC
  QDateTime controllerTime;  // what the controller's clock showed (its local time, no zone)
  double offset = 0;         // seconds the controller was ahead, before any set
  double uncertainty = 0;
  bool set = false;          // the clock was set to this computer's time at this visit
  // How closely a set brought the clock to this computer's; nothing: the
  // set's whole-second resolution, kSetUncertainty.
  std::optional<double> setUncertainty;

  friend bool operator==(const ClockVisit&, const ClockVisit&) = default;
};

// A set writes whole seconds; without anything better known, a set that wrote
// the nearest whole second left the clock within half a second of this
// computer's. A set sent just as this computer's second changes does far
// better, and says so in setUncertainty.
inline constexpr double kSetUncertainty = 0.5;

struct ClockThresholds {
  double driftPpm = 20;  // about 1.7 s a day
  double offset = 60;    // seconds
};

struct ClockDrift {
  double ppm = 0;          // positive: the controller's clock runs fast
  double uncertaintyPpm = 0;
  QDateTime from;          // the visit (or set) it is measured from
  QDateTime to;            // the latest visit
  bool sinceSet = false;   // measured from a set: the offset grown since then
};

struct ClockAssessment {
  std::optional<double> offset;  // the latest visit's, before any set
  std::optional<ClockDrift> drift;
  // Flagged only where certain: the drift beyond its threshold by more than
  // its uncertainty, the offset beyond its threshold by more than its own.
  bool driftFlagged = false;
  bool offsetFlagged = false;
};

// The drift at the latest visit (by this computer's time), from the earlier
// visit after the last set (or that set itself) that measures it most
// closely; nothing where no two visits span time without a set between them.
ClockAssessment AssessClock(std::span<const ClockVisit> visits, const ClockThresholds& thresholds = {});

}  // namespace ctlaccess
