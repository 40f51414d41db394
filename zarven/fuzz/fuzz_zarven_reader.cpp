// Any bytes as a journal file, to the reader and the exporter: no crash, no
// access outside the file's bytes, the same verdict as the journal library's
// whole check, never more records than declared, every record's time and
// values readable, and both export forms written whole. Each input is also
// read with its checksums made right, so that mutations reach the records.
#include <cstdlib>
#include <limits>
#include <vector>

#include "zarven/fuzz/resealed.h"
#include "zarven/journal_export.h"
#include "zarven/journal_header_info.h"
#include "zarven/zarven.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

void readAndExport(const uint8_t* data, std::size_t size) {
  // An exact-size heap block: reading past it is caught.
  const std::vector<uint8_t> file(data, data + size);
  int32_t code = -1;
  const auto journal = zarven::JournalReader::read(file, code);

  JournalHeaderInfo summary{};
  const auto count = static_cast<uint32_t>(std::min<std::size_t>(size, std::numeric_limits<uint32_t>::max()));
  require(_zj_ChkHeadStart(file.data(), count, &summary) == code);
  require(journal.has_value() == (code == ZJ_OK));
  if (!journal) return;

  require(journal->recordCount() <= journal->declaredRecordCount());
  require(journal->cutShort() == (journal->recordCount() < journal->declaredRecordCount()));
  for (std::size_t record = 0; record < journal->recordCount(); ++record) {
    (void)zarven::isCalendarTime(journal->time(record));
    for (std::size_t variable = 0; variable < journal->variableCount(); ++variable) {
      (void)journal->value(record, variable).number();
    }
  }
  for (const zarven::ExportOptions options : {zarven::ExportOptions{zarven::ExportFormat::Csv, false},
                                              zarven::ExportOptions{zarven::ExportFormat::Csv, true},
                                              zarven::ExportOptions{zarven::ExportFormat::Jsonl, false}}) {
    std::size_t lines = 0;
    const zarven::ExportResult result = zarven::exportWithin(*journal, {}, options, [&lines](std::string_view piece) {
      for (const char c : piece) lines += c == '\n' ? 1 : 0;
      return true;
    });
    require(result.ok() && result.recordsWritten == journal->recordCount());
    // JSON escapes a line break in a name; CSV quotes it, so its lines are at least one a record.
    if (options.format == zarven::ExportFormat::Jsonl) {
      require(lines == journal->recordCount());
    } else {
      require(lines >= journal->recordCount() + 1);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  readAndExport(data, size);
  if (size >= zarven::layout::kStartSize) {
    const std::vector<uint8_t> bytes = zarven::fuzz::resealed(data, size);
    readAndExport(bytes.data(), bytes.size());
  }
  return 0;
}
