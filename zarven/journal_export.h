#pragma once
// Journal records as text for spreadsheets and scripts, shared by ctljournal
// and `ctltool export`.
//
// CSV follows RFC 4180 in UTF-8: a header line "record,time,<variable
// names>", then one line per record, lines ending in CR LF, a field quoted
// when it holds the separator, a quote or a line break. A record's number
// counts from 1; its time is ISO 8601 with milliseconds, made of the stamp's
// fields as stored (a stamp that is no date keeps its fields); an integer is
// written as an integer, a float in the shortest form that reads back to the
// same single-precision value ("nan", "inf", "-inf" for the values without
// a number). The Excel form separates fields with ';', writes a decimal comma
// and starts with a UTF-8 byte-order mark. JSON Lines gives one object per
// record with the same names as keys; a float without a number is null.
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
  bool excel = false;  // CSV only: ';', decimal comma and a byte-order mark
};

// Takes the text in pieces; false when it could not be written, which ends
// the export.
using ExportSink = std::function<bool(std::string_view)>;

// "record", "time" and one name per variable. A variable whose name is
// empty or taken already gets its number after it ("Давление #7"), so that
// every column can be told apart.
std::vector<std::string> exportColumnNames(const JournalHeader& header);

// Writes the records of the given indexes (from 0), in that order. True
// when the sink took every piece.
bool exportRecords(const JournalReader& journal, std::span<const std::size_t> records, const ExportOptions& options,
                   const ExportSink& sink);

std::vector<std::size_t> allRecords(const JournalReader& journal);

// The records stamped within [from, to]; either bound may be missing. Stamps
// compare field by field as stored, so one that is no date still has a place.
std::vector<std::size_t> recordsWithin(const JournalReader& journal, const std::optional<RecordTime>& from,
                                       const std::optional<RecordTime>& to);

// "2024-01-01T00:00:02.500" from the stamp's fields as stored.
std::string isoTimeText(const RecordTime& time);

// The shortest text that reads back to the same float: "60.5", "1e+20", "nan".
std::string floatText(float value);

}  // namespace zarven
