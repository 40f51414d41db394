#pragma once
// `ctltool round`: the controllers of a plan served line by line, up to
// --jobs lines at once, each line in a `ctltool round-line` process of its
// own that opens the line once and runs its controllers' tasks in turn.
//
// A line's process takes its job on standard input, one JSON object:
//   {"line": "tcp:host:4001", "controllers": [{"name": "k1", "net": 33, "tasks": ["journal", "clock"]}]}
// and tells on standard output, one JSON object a line:
//   {"event": "task", "name": "k1", "task": "journal"}   a task begins
//   {"event": "bytes", "done": 4096, "total": 26000}      a read goes on
//   {"event": "result", ...}                             a task ended, as the report has it
// A stop request (Ctrl+C, SIGTERM, SIGHUP) stops the lines at work as it stops
// a read, keeping what came whole, and no further line begins.
#include <QJsonObject>
#include <vector>

#include "ctltool/results.h"
#include "ctltool/round_plan.h"
#include "ctltool/tool_options.h"

namespace ctltool {

// The round of `options.planPath`.
CommandOutcome RunRound(const ToolOptions& options);

// One line of a round, its job read from standard input.
CommandOutcome RunRoundLine(const ToolOptions& options);

// The job of the line that `controllers` share, with the tasks left to each.
QJsonObject RoundLineJob(const RoundLine& line, const std::vector<PlannedController>& controllers);

}  // namespace ctltool
