#pragma once
// Where the running program lives: its full path, its folder with the trailing
// separator, and its file name. The settings file, the staging file and the
// link library candidates are all found from these.
#include <QString>

namespace platform {

struct ProgramLocation {
  QString path;      // full path of the program file
  QString dir;       // folder of the program file, ending in '/'
  QString fileName;  // file name without folder

  static ProgramLocation fromPath(const QString& programPath);
};

// The running program, from /proc/self/exe or, on Windows, the module
// file of the process (with forward slashes).
ProgramLocation currentProgram();

}  // namespace platform
