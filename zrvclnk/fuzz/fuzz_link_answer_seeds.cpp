// Seeds for fuzz_link_answer: each golden frame on the line, with a full
// buffer, reads of a few bytes and the golden request it answers.
#include <fstream>
#include <string>

#include "wire/golden_frames.h"
#include "wire/hex.h"
#include "zrvclnk/fuzz/golden_requests.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  int index = 0;
  for (const auto& frame : wire::kGoldenFrames) {
    const auto line = wire::fromHex(frame.line);
    if (!line) return 1;
    std::ofstream seed(std::string(argv[1]) + "/golden-" + std::to_string(index++), std::ios::binary);
    seed.put(static_cast<char>(255));
    seed.put(static_cast<char>(7));
    seed.put(static_cast<char>(zrvclnk::fuzzing::goldenRequestFor(frame.name)));
    seed.write(reinterpret_cast<const char*>(line->data()), static_cast<std::streamsize>(line->size()));
  }
  return 0;
}
