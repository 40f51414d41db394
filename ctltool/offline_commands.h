#pragma once
// The commands that need no controller.
#include "ctltool/results.h"
#include "ctltool/tool_options.h"

namespace ctltool {

// A journal file checked as the journal tab checks it, then its whole header
// summarised by the journal library; no more than the header is read.
CommandOutcome RunCheck(const ToolOptions& options);
// A journal file's records as CSV or JSON Lines, to -o or standard output.
CommandOutcome RunExport(const ToolOptions& options);
// COM1 to COM16: the link each maps to, and whether its device exists.
CommandOutcome RunPorts(const ToolOptions& options);
// `trace FILE`: the summary of a trace that --trace wrote.
CommandOutcome RunTrace(const ToolOptions& options);

}  // namespace ctltool
