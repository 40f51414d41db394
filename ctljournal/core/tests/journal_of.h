#pragma once
// A reader over a journal the tests write.
#include <stdexcept>

#include "tests/support/journal_writer.h"
#include "zarven/journal_reader.h"

namespace ctljournal {

inline zarven::JournalReader journalOf(const testsupport::WrittenJournal& written) {
  int32_t code = 0;
  auto reader = zarven::JournalReader::read(testsupport::JournalWriter::write(written), code);
  if (!reader) throw std::runtime_error("journal refused");
  return std::move(*reader);
}

}  // namespace ctljournal
