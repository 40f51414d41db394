// Writes generator-made journal headers as seeds for fuzz_zarven_check: the
// checksums would take the fuzzer long to find on its own.
#include "zarven/fuzz/seeds.h"
#include "zarven/journal_generator.h"

int main(int argc, char** argv) {
  return zarven::fuzz::seedMain(argc, argv, [](const std::string& folder) {
    using zarven::VariableType;
    using zarven::fuzz::writeSeed;
    // One description is filled in stages and reused, so the order counts: the seed without
    // variables has to be written before the variables are set.
    zarven::JournalDescription description;
    description.controllerName = "Котельная №3";
    description.versionText = "ZRV-4.2";
    description.firstPowerOn = {2004, 3, 5, 10, 20, 30};
    // Only the header is kept, so a default record run will do here.
    writeSeed(folder, "seed-no-variables", zarven::buildJournal(description, zarven::RecordRun{}).header);
    description.variables = {{1, VariableType::Int16, "Давление"},   {2, VariableType::UInt16, "Уровень"},
                             {3, VariableType::Int32, "Счётчик"},    {4, VariableType::UInt32, "Импульсы"},
                             {5, VariableType::Float32, "T воды"}};
    description.recordSize = 64;
    const auto journal = zarven::buildJournal(description, zarven::RecordRun{100, {2005, 3, 7}, 1000, {}});
    writeSeed(folder, "seed-five-variables", journal.header);
    // The first 84 bytes of the five-variable header. The header must be at least that long, or
    // the end iterator would lie outside it.
    writeSeed(folder, "seed-start-only", {journal.header.begin(), journal.header.begin() + 84});
  });
}
