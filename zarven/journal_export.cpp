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
  // A stamp that is no date may count 1000 ms or more: whole seconds carry
  // over, so that the field keeps its three digits and the text its sum.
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
  appendPadded(out, t.second + t.millisecond / 1000u, 2);
  out += '.';
  appendPadded(out, t.millisecond % 1000u, 3);
}

void appendFloat(std::string& out, float value, bool decimalComma) {
  // Whatever its sign bit, a NaN is "nan", as every reader of the text expects.
  if (std::isnan(value)) {
    out += "nan";
    return;
  }
  char digits[32];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  if (decimalComma) std::replace(digits, end, '.', ',');
  out.append(digits, end);
}

bool needsQuotes(std::string_view field, char separator) {
  return field.find_first_of(std::string{separator} + "\"\r\n") != std::string_view::npos;
}

// OWASP's rule for CSV injection: a cell that a spreadsheet would read as a
// formula or a command gets a leading apostrophe, which shows it as text.
std::string spreadsheetText(std::string_view text) {
  constexpr std::string_view kFormulaStarts = "=+-@\t\r";
  if (!text.empty() && kFormulaStarts.find(text.front()) != std::string_view::npos) return "'" + std::string(text);
  return std::string(text);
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

// Writes the header, then record after record, handing the text to the sink
// in pieces of about kFlushSize.
class Writer {
 public:
  Writer(const JournalReader& journal, const ExportOptions& options, const ExportSink& sink)
      : journal_(journal),
        options_(options),
        sink_(sink),
        csv_(options.format == ExportFormat::Csv),
        separator_(csv_ && options.excel ? ';' : ',') {
    out_.reserve(kFlushSize + 4096);
    const std::vector<std::string> names = exportColumnNames(journal.header(), options);
    if (csv_) {
      if (options.excel) out_ += "\xEF\xBB\xBF";
      for (std::size_t column = 0; column < names.size(); ++column) {
        if (column > 0) out_ += separator_;
        appendCsvField(out_, spreadsheetText(names[column]), separator_);
      }
      out_ += "\r\n";
    } else {
      // JSON keys are the same for every record: made once.
      for (const std::string& name : names) {
        std::string key;
        appendJsonString(key, name);
        keys_.push_back(key + ':');
      }
    }
  }

  // False once the export has failed.
  bool add(std::size_t record) {
    const RecordTime time = journal_.time(record);
    const std::size_t variables = journal_.variableCount();
    if (csv_) {
      appendNumber(out_, static_cast<int64_t>(record) + 1);
      out_ += separator_;
      appendIsoTime(out_, time);
      for (std::size_t v = 0; v < variables; ++v) {
        out_ += separator_;
        appendValue(out_, journal_.value(record, v), options_);
      }
      out_ += "\r\n";
    } else {
      out_ += '{';
      out_ += keys_[0];
      appendNumber(out_, static_cast<int64_t>(record) + 1);
      out_ += ',';
      out_ += keys_[1];
      out_ += '"';
      appendIsoTime(out_, time);
      out_ += '"';
      for (std::size_t v = 0; v < variables; ++v) {
        out_ += ',';
        out_ += keys_[v + 2];
        appendValue(out_, journal_.value(record, v), options_);
      }
      out_ += "}\n";
    }
    ++result_.recordsWritten;
    return out_.size() < kFlushSize || flush();
  }

  ExportResult finish() {
    if (result_.ok()) flush();
    return result_;
  }

 private:
  bool flush() {
    // Records that could not be read are not handed on as if they were whole.
    if (journal_.readFailed()) {
      result_.failure = ExportFailure::Read;
    } else if (!out_.empty() && !sink_(out_)) {
      result_.failure = ExportFailure::Write;
    }
    out_.clear();
    return result_.ok();
  }

  const JournalReader& journal_;
  const ExportOptions& options_;
  const ExportSink& sink_;
  const bool csv_;
  const char separator_;
  std::vector<std::string> keys_;
  std::string out_;
  ExportResult result_;
};

}  // namespace

std::vector<std::string> exportColumnNames(const JournalHeader& header, const ExportOptions& options) {
  const bool russian = options.format == ExportFormat::Csv && options.excel;
  std::vector<std::string> names{russian ? "Запись" : "record", russian ? "Время" : "time"};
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

ExportResult exportWithin(const JournalReader& journal, const TimeBounds& bounds, const ExportOptions& options,
                          const ExportSink& sink) {
  Writer writer(journal, options, sink);
  for (std::size_t record = 0; record < journal.recordCount(); ++record) {
    if (bounds.contains(journal.time(record)) && !writer.add(record)) break;
  }
  return writer.finish();
}

ExportResult exportRecords(const JournalReader& journal, std::span<const std::size_t> records,
                           const ExportOptions& options, const ExportSink& sink) {
  Writer writer(journal, options, sink);
  for (const std::size_t record : records) {
    if (!writer.add(record)) break;
  }
  return writer.finish();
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
