#include "zarven/journal_export.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>

namespace zarven {
namespace {

// Pieces of about this size go to the sink.
constexpr std::size_t kFlushSize = 64 * 1024;

void appendNumber(std::string& out, int64_t value) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, end);
}

// At least `width` digits, zeros in front.
void appendPadded(std::string& out, unsigned value, int width) {
  char digits[12];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(static_cast<std::size_t>(std::max<std::ptrdiff_t>(0, width - (end - digits))), '0');
  out.append(digits, end);
}

void appendIsoTime(std::string& out, const RecordTime& t) {
  appendPadded(out, t.year, 4);
  out += '-';
  appendPadded(out, t.month, 2);
  out += '-';
  appendPadded(out, t.day, 2);
  out += 'T';
  appendPadded(out, t.hour, 2);
  out += ':';
  appendPadded(out, t.minute, 2);
  out += ':';
  appendPadded(out, t.second, 2);
  out += '.';
  appendPadded(out, t.millisecond, 3);
}

void appendFloat(std::string& out, float value, bool decimalComma) {
  char digits[32];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  if (decimalComma) std::replace(digits, end, '.', ',');
  out.append(digits, end);
}

bool needsQuotes(std::string_view field, char separator) {
  return field.find_first_of(std::string{separator} + "\"\r\n") != std::string_view::npos;
}

void appendCsvField(std::string& out, std::string_view field, char separator) {
  if (!needsQuotes(field, separator)) {
    out += field;
    return;
  }
  out += '"';
  for (const char c : field) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

void appendJsonString(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      out += "\\u00";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    } else {
      out += c;
    }
  }
  out += '"';
}

void appendValue(std::string& out, const Value& value, const ExportOptions& options) {
  if (value.isInteger()) {
    appendNumber(out, value.integer);
  } else if (options.format == ExportFormat::Jsonl && !std::isfinite(value.real)) {
    out += "null";
  } else {
    appendFloat(out, value.real, options.excel);
  }
}

}  // namespace

std::vector<std::string> exportColumnNames(const JournalHeader& header) {
  std::vector<std::string> names{"record", "time"};
  std::set<std::string> taken(names.begin(), names.end());
  for (const Variable& variable : header.variables) {
    std::string name = variable.name;
    const std::string numbered = (name.empty() ? "#" : name + " #") + std::to_string(variable.number);
    if (name.empty() || taken.contains(name)) name = numbered;
    // Two variables of one name and number: their places tell them apart.
    for (std::size_t place = 2; taken.contains(name); ++place) name = numbered + "/" + std::to_string(place);
    taken.insert(name);
    names.push_back(std::move(name));
  }
  return names;
}

bool exportRecords(const JournalReader& journal, std::span<const std::size_t> records, const ExportOptions& options,
                   const ExportSink& sink) {
  const bool csv = options.format == ExportFormat::Csv;
  const char separator = csv && options.excel ? ';' : ',';
  const std::vector<std::string> names = exportColumnNames(journal.header());
  std::string out;
  out.reserve(kFlushSize + 4096);
  if (csv) {
    if (options.excel) out += "\xEF\xBB\xBF";
    for (std::size_t column = 0; column < names.size(); ++column) {
      if (column > 0) out += separator;
      appendCsvField(out, names[column], separator);
    }
    out += "\r\n";
  }
  // JSON keys are the same for every record: made once.
  std::vector<std::string> keys;
  if (!csv) {
    for (const std::string& name : names) {
      std::string key;
      appendJsonString(key, name);
      keys.push_back(key + ':');
    }
  }
  const std::size_t variables = journal.variableCount();
  for (const std::size_t record : records) {
    const RecordTime time = journal.time(record);
    if (csv) {
      appendNumber(out, static_cast<int64_t>(record) + 1);
      out += separator;
      appendIsoTime(out, time);
      for (std::size_t v = 0; v < variables; ++v) {
        out += separator;
        appendValue(out, journal.value(record, v), options);
      }
      out += "\r\n";
    } else {
      out += '{';
      out += keys[0];
      appendNumber(out, static_cast<int64_t>(record) + 1);
      out += ',';
      out += keys[1];
      out += '"';
      appendIsoTime(out, time);
      out += '"';
      for (std::size_t v = 0; v < variables; ++v) {
        out += ',';
        out += keys[v + 2];
        appendValue(out, journal.value(record, v), options);
      }
      out += "}\n";
    }
    if (out.size() >= kFlushSize) {
      if (!sink(out)) return false;
      out.clear();
    }
  }
  return out.empty() || sink(out);
}

std::vector<std::size_t> allRecords(const JournalReader& journal) {
  std::vector<std::size_t> records(journal.recordCount());
  for (std::size_t i = 0; i < records.size(); ++i) records[i] = i;
  return records;
}

std::vector<std::size_t> recordsWithin(const JournalReader& journal, const std::optional<RecordTime>& from,
                                       const std::optional<RecordTime>& to) {
  std::vector<std::size_t> records;
  for (std::size_t i = 0; i < journal.recordCount(); ++i) {
    const RecordTime time = journal.time(i);
    if ((!from || *from <= time) && (!to || time <= *to)) records.push_back(i);
  }
  return records;
}

std::string isoTimeText(const RecordTime& time) {
  std::string text;
  appendIsoTime(text, time);
  return text;
}

std::string floatText(float value) {
  std::string text;
  appendFloat(text, value, false);
  return text;
}

}  // namespace zarven
