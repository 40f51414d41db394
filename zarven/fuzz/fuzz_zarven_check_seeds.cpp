// Writes generator-made journal headers as seeds for fuzz_zarven_check: the
// checksums would take the fuzzer long to find on its own.
#include <stdexcept>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "zarven/journal_generator.h"

namespace {

void writeSeed(const std::string& folder, const std::string& name, const std::vector<uint8_t>& bytes) {
  std::ofstream out(folder + "/" + name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write seed " + name);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: " << argv[0] << " <corpus folder>\n";
    return 2;
  }
  const std::string folder = argv[1];
  using zarven::VariableType;
  zarven::JournalDescription description;
  description.controllerName = "Котельная №3";
  description.versionText = "ZRV-4.2";
  description.firstPowerOn = {2004, 3, 5, 10, 20, 30};
  try {
    writeSeed(folder, "seed-no-variables", zarven::buildJournal(description, zarven::RecordRun{}).header);
    description.variables = {{1, VariableType::Int16, "Давление"},   {2, VariableType::UInt16, "Уровень"},
                             {3, VariableType::Int32, "Счётчик"},    {4, VariableType::UInt32, "Импульсы"},
                             {5, VariableType::Float32, "T воды"}};
    description.recordSize = 64;
    const auto journal = zarven::buildJournal(description, zarven::RecordRun{100, {2005, 3, 7}, 1000, {}});
    writeSeed(folder, "seed-five-variables", journal.header);
    writeSeed(folder, "seed-start-only", {journal.header.begin(), journal.header.begin() + 84});
  } catch (const std::exception& error) {
    std::cerr << error.what() << '\n';
    return 1;
  }
  return 0;
}
