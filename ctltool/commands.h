#pragma once
// ctltool's commands, each a thin caller of the services of ctlaccess on one
// ProgramState, printing what the window would show.
#include <QTextStream>

#include "ctltool/tool_options.h"

namespace ctltool {

// Runs the command of `options` and gives its exit code. Results go to `out`,
// problems to standard error, one line each.
int RunTool(const ToolOptions& options, QTextStream& out);

}  // namespace ctltool
