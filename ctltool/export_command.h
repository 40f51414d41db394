#pragma once
// `ctltool export`: a journal file's records as CSV or JSON Lines, offline.
// The command reads its own arguments and binds no link library.
#include <QStringList>

namespace ctltool {

// The arguments after "export"; gives the exit code.
int RunExport(const QStringList& arguments);

}  // namespace ctltool
