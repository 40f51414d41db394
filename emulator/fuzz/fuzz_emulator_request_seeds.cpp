// Writes the golden requests' payloads as seed inputs for fuzz_emulator_request.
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
    // Other golden frames are passed over: the fuzz target takes its input as a request payload
    // and encodes the frame itself.
    if (!golden.name.ends_with("-request")) continue;
    const auto payload = wire::fromHex(golden.payload).value();
    // The files go straight into the folder, which must already exist, because ofstream creates
    // files but no directories.
    std::ofstream file(std::string(argv[1]) + "/golden-" + std::string(golden.name), std::ios::binary);
    file.write(reinterpret_cast<const char*>(payload.data()), static_cast<std::streamsize>(payload.size()));
  }
  return 0;
}
