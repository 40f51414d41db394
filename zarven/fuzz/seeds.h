#pragma once
// What the seed writers of the fuzz targets share: a main that takes the
// corpus folder scripts/fuzz.sh gives it, and writing one seed there.
#include <fstream>
#include <functional>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace zarven::fuzz {

inline void writeSeed(const std::string& folder, const std::string& name, const std::vector<uint8_t>& bytes) {
  std::ofstream out(folder + "/" + name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write seed " + name);
}

// Runs `write` with the corpus folder; 2 for bad usage, 1 when writing failed.
inline int seedMain(int argc, char** argv, const std::function<void(const std::string& folder)>& write) {
  if (argc != 2) {
    std::cerr << "usage: " << argv[0] << " <corpus folder>\n";
    return 2;
  }
  try {
    write(argv[1]);
  } catch (const std::exception& error) {
    std::cerr << error.what() << '\n';
    return 1;
  }
  return 0;
}

}  // namespace zarven::fuzz
