// Opens one port through zrvCLNK.so, bound the way the programs bind it, and
// prints the result code and the library's text for it (UTF-8), one a line;
// closes it again after each open that worked. With TIMES, that many opens
// in a row. For the tests that must open a port as another user.
//
//   zrvclnk_open_port_helper LIBRARY PORT [TIMES]
#include <cstdio>
#include <cstdlib>

#include "link/binding.h"
#include "platform/cp1251_qt.h"
#include "platform/dynamic_library.h"

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: %s LIBRARY PORT [TIMES]\n", argv[0]);
    return 2;
  }
  linklib::LinkFunctions lib;
  auto table = linklib::makeLinkFunctionTable(lib);
  if (linklib::ResolveFunctionTable(platform::loadLibrary(QString::fromLocal8Bit(argv[1])), table.data()) != 0) {
    std::fprintf(stderr, "cannot bind %s\n", argv[1]);
    return 1;
  }
  lib.init();
  const int times = argc == 4 ? std::atoi(argv[3]) : 1;
  for (int open = 0; open < times; ++open) {
    const std::int32_t result = lib.open(std::atoi(argv[2]));
    std::printf("%d\n%s\n", result, platform::fromCp1251(lib.err2str(result)).toUtf8().constData());
    if (result >= 0) lib.close(result);
  }
  return 0;
}
