#pragma once
// Journal records as text for spreadsheets and scripts, shared by ctljournal
// and `ctltool export`.
//
// CSV follows RFC 4180 in UTF-8: a header line "record,time,<variable
// names>", then one line per record, lines ending in CR LF, a field quoted
// when it holds the separator, a quote or a line break. A header cell that a
// spreadsheet would take for a formula (one that begins with '=', '+', '-',
// '@', a tab or a carriage return) gets a leading apostrophe; numbers are
// never changed. A record's number counts from 1; its time is ISO 8601 with
// milliseconds, made of the stamp's fields as stored (a stamp that is no date
// keeps its fields, a millisecond count past 999 carried into the seconds so
// that the field keeps three digits); an integer is written as an integer, a
// float in the shortest form that reads back to the same single-precision
// value ("nan", "inf", "-inf" for the values without a number). The Excel
// form names the first two columns in Russian, separates fields with ';',
// writes a decimal comma and starts with a UTF-8 byte-order mark. JSON Lines
// gives one object per record with the same names as keys; a float without a
// number is null.
//
// The export streams: the records are read as they are written, a window at
// a time, whatever the journal's size.
#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "zarven/journal_reader.h"

namespace zarven {

enum class ExportFormat { Csv, Jsonl };

struct ExportOptions {
  ExportFormat format = ExportFormat::Csv;
  bool excel = false;  // CSV only: Russian column names, ';', decimal comma and a byte-order mark
};

// Inclusive bounds on the records' stamps; either may be missing. Stamps
// compare field by field as stored, so one that is no date still has a place.
struct TimeBounds {
  std::optional<RecordTime> from;
  std::optional<RecordTime> to;

  bool contains(const RecordTime& time) const { return (!from || *from <= time) && (!to || time <= *to); }
};

enum class ExportFailure {
  None,
  Read,   // the journal could not be read to the end (the file cut or gone meanwhile)
  Write,  // the sink refused a piece
};

struct ExportResult {
  std::size_t recordsWritten = 0;
  ExportFailure failure = ExportFailure::None;

  bool ok() const { return failure == ExportFailure::None; }
  // A whole export that found no record to write: only the header went out.
  bool rangeEmpty() const { return ok() && recordsWritten == 0; }
};

// Takes the text in pieces; false when it could not be written, which ends
// the export.
using ExportSink = std::function<bool(std::string_view)>;

// "record" and "time" ("Запись" and "Время" in the Excel form), then one name
// per variable. A variable whose name is empty or taken already gets its
// number after it ("Давление #7"), so that every column can be told apart.
std::vector<std::string> exportColumnNames(const JournalHeader& header, const ExportOptions& options = {});

// The records stamped within `bounds`, in record order.
ExportResult exportWithin(const JournalReader& journal, const TimeBounds& bounds, const ExportOptions& options,
                          const ExportSink& sink);
// The records of the given indexes (from 0), in that order.
ExportResult exportRecords(const JournalReader& journal, std::span<const std::size_t> records,
                           const ExportOptions& options, const ExportSink& sink);

// "2024-01-01T00:00:02.500" from the stamp's fields as stored.
std::string isoTimeText(const RecordTime& time);

// The shortest text that reads back to the same float: "60.5", "1e+20", "nan".
std::string floatText(float value);

}  // namespace zarven
