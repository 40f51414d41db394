// Writes generator-made journal files, records and all, as seeds for
// fuzz_zarven_reader: whole, cut short, and with a time stamp that is no date.
#include "zarven/fuzz/seeds.h"
#include "zarven/journal_generator.h"

namespace {

// Joins header and records as they lie in a file and leaves out the last cut bytes of the records.
// The cut must not exceed the size of the data; the header stays whole and unchanged.
std::vector<uint8_t> fileOf(const zarven::Journal& journal, std::size_t cut) {
  std::vector<uint8_t> bytes = journal.header;
  bytes.insert(bytes.end(), journal.data.begin(), journal.data.end() - static_cast<std::ptrdiff_t>(cut));
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  return zarven::fuzz::seedMain(argc, argv, [](const std::string& folder) {
    using zarven::VariableType;
    using zarven::fuzz::writeSeed;
    zarven::JournalDescription description;
    description.controllerName = "Котельная №3";
    description.variables = {{1, VariableType::Int16, "Давление"}, {2, VariableType::UInt16, "Уровень, \"м\""},
                             {3, VariableType::Int32, "Счётчик"},  {4, VariableType::UInt32, "Импульсы"},
                             {5, VariableType::Float32, "T воды"}};
    description.recordSize = 28;
    // Twelve records. The variable with v equal to 4 gets fractions, such as -1.63 in record 1;
    // the others get whole steps of 1000 from -3000, so they pass through zero at record 3.
    const zarven::RecordRun run{12, {2005, 3, 7, 10, 20, 30, 250}, 1500, [](uint32_t r, std::size_t v) {
                                  return v == 4 ? r * 0.37 - 2 : r * 1000.0 - 3000;
                                }};
    const zarven::Journal journal = zarven::buildJournal(description, run);
    writeSeed(folder, "seed-whole", fileOf(journal, 0));
    // Thirty bytes are more than one record of 28, so the cut takes the last record and two bytes
    // of the one before it. The header still describes the full run.
    writeSeed(folder, "seed-cut-short", fileOf(journal, 30));
    std::vector<zarven::JournalRecord> records = zarven::makeRecords(run, description.variables.size());
    // Month, day, hour, minute, second and millisecond are all out of range. The index needs a run
    // of at least four records. The changed list goes through buildJournal again instead of being
    // patched into finished bytes.
    records[3].time = {2005, 13, 40, 25, 61, 61, 2000};
    writeSeed(folder, "seed-no-date", fileOf(zarven::buildJournal(description, records), 0));
  });
}
