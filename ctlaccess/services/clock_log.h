#pragma once
// The clock visits of one controller across rounds, `clock.jsonl`: one JSON
// object a line, appended as each visit is made. The file is the user's and
// may have been cut short by a crash or edited by anyone: a line that is not
// a whole, sound visit is skipped and counted, never trusted.
//
//   {"pcTime":"2024-06-01T10:00:00.250Z","controllerTime":"2024-06-01T13:00:02",
//    "offset":2.31,"uncertainty":0.012,"set":false}
//
// A set visit may add "setUncertainty": how closely the set brought the clock
// to this computer's.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>
#include <vector>

#include "ctlaccess/services/clock_drift.h"
#include "platform/expected.h"

namespace ctlaccess {

// The line of a visit, line break included.
QByteArray ClockVisitLine(const ClockVisit& visit);
// The visit a line holds, or nothing when it holds no sound one.
std::optional<ClockVisit> ParseClockVisitLine(QByteArrayView line);

struct ClockLog {
  std::vector<ClockVisit> visits;  // in the file's order
  int skippedLines = 0;            // lines that held no sound visit
};

// The visits of the file at `path`; of a file larger than a log grows in
// decades, only the visits of its last part. A missing file is an empty log;
// one that cannot be read is a failure.
platform::Expected<ClockLog> ReadClockLog(const QString& path);
// Appends the line of `visit` to the file at `path`, creating it.
platform::Expected<platform::Done> AppendClockVisit(const QString& path, const ClockVisit& visit);

}  // namespace ctlaccess
