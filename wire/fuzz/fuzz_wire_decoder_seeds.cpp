// Writes the golden frames' lines as seed inputs for fuzz_wire_decoder.
#include <cstdio>
#include <fstream>
#include <string>

#include "wire/golden_frames.h"
#include "wire/hex.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s CORPUS_FOLDER\n", argv[0]);
    return 2;
  }
  for (const auto& golden : wire::kGoldenFrames) {
    const auto line = wire::fromHex(golden.line).value();
    std::ofstream file(std::string(argv[1]) + "/golden-" + std::string(golden.name), std::ios::binary);
    file.put('\x01');  // fed byte by byte
    file.write(reinterpret_cast<const char*>(line.data()), static_cast<std::streamsize>(line.size()));
  }
  return 0;
}
