// Writes the journal and the FLASH image that a controller emulator serves in
// the Windows line tests (scripts/test-windows.sh), so the bytes read under
// Windows are compared with files the test owns:
//   ctl_line_fixture JOURNAL FLASH
// The journal has records over several portions with a Cyrillic variable
// name; the FLASH image holds every byte value and ends in a short portion.
#include <cstdio>
#include <fstream>
#include <vector>

#include "platform/cp1251.h"
#include "tests/support/journal_writer.h"

namespace {

bool writeFile(const char* path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out.flush());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: ctl_line_fixture JOURNAL FLASH\n", stderr);
    return 2;
  }
  testsupport::WrittenJournal journal;
  journal.controllerNameCp1251 = platform::utf8ToCp1251("Котельная 3");
  journal.variables = {{1, 5, platform::utf8ToCp1251("Давление")}, {2, 1, "steps"}, {3, 4, "count"}};
  constexpr uint16_t kRecords = 3000;
  for (uint16_t i = 0; i < kRecords; ++i) {
    testsupport::WrittenRecord record;
    record.time = {2024, 3, 1, static_cast<uint16_t>(i / 3600), static_cast<uint16_t>(i / 60 % 60),
                   static_cast<uint16_t>(i % 60), 0};
    record.values = {static_cast<float>(i) * 0.25f, static_cast<int64_t>(i % 200) - 100, int64_t{i} * 65537};
    journal.records.push_back(record);
  }
  constexpr std::size_t kFlashSize = 100 * 1024 + 77;
  std::vector<uint8_t> flash(kFlashSize);
  for (std::size_t i = 0; i < flash.size(); ++i) flash[i] = static_cast<uint8_t>(i * 7 + i / 256);
  if (!writeFile(argv[1], testsupport::JournalWriter::write(journal)) || !writeFile(argv[2], flash)) {
    std::fputs("ctl_line_fixture: cannot write the files\n", stderr);
    return 1;
  }
  return 0;
}
