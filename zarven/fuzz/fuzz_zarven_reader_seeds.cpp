// Writes generator-made journal files, records and all, as seeds for
// fuzz_zarven_reader: whole, cut short, and with a time stamp that is no date.
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "zarven/journal_generator.h"

namespace {

void writeSeed(const std::string& folder, const std::string& name, const zarven::Journal& journal, std::size_t cut) {
  std::vector<uint8_t> bytes = journal.header;
  bytes.insert(bytes.end(), journal.data.begin(), journal.data.end() - static_cast<std::ptrdiff_t>(cut));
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
  using zarven::VariableType;
  zarven::JournalDescription description;
  description.controllerName = "Котельная №3";
  description.variables = {{1, VariableType::Int16, "Давление"}, {2, VariableType::UInt16, "Уровень, \"м\""},
                           {3, VariableType::Int32, "Счётчик"},  {4, VariableType::UInt32, "Импульсы"},
                           {5, VariableType::Float32, "T воды"}};
  description.recordSize = 24;
  try {
    zarven::RecordRun run{12, {2005, 3, 7, 10, 20, 30, 250}, 1500, [](uint32_t r, std::size_t v) {
                            return v == 4 ? r * 0.37 - 2 : r * 1000.0 - 3000;
                          }};
    const zarven::Journal journal = zarven::buildJournal(description, run);
    writeSeed(argv[1], "seed-whole", journal, 0);
    writeSeed(argv[1], "seed-cut-short", journal, 30);
    std::vector<zarven::JournalRecord> records = zarven::makeRecords(run, description.variables.size());
    records[3].time = {2005, 13, 40, 25, 61, 61, 2000};
    writeSeed(argv[1], "seed-no-date", zarven::buildJournal(description, records), 0);
  } catch (const std::exception& error) {
    std::cerr << error.what() << '\n';
    return 1;
  }
  return 0;
}
