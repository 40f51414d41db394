// The exporter: a journal written by the tests exported and read back
// exactly, the Excel form, JSON Lines, time bounds and column names.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <bit>
#include <cmath>
#include <cstdlib>

#include "tests/support/journal_writer.h"
#include "zarven/journal_export.h"
#include "zarven/zarven.h"

namespace {

using testsupport::JournalWriter;
using zarven::ExportFormat;
using zarven::JournalReader;

JournalReader readerOf(const testsupport::WrittenJournal& written) {
  int32_t code = -1;
  auto reader = JournalReader::read(JournalWriter::write(written), code);
  if (!reader) throw std::runtime_error("journal refused");
  return std::move(*reader);
}

std::string exported(const JournalReader& reader, const std::vector<std::size_t>& records,
                     zarven::ExportOptions options = {}) {
  std::string text;
  EXPECT_TRUE(zarven::exportRecords(reader, records, options, [&text](std::string_view piece) {
    text += piece;
    return true;
  }));
  return text;
}

// RFC 4180: lines end in CR LF; a quoted field may hold the separator, quotes
// (doubled) and line breaks.
std::vector<std::vector<std::string>> parseCsv(std::string_view text, char separator) {
  std::vector<std::vector<std::string>> rows(1, std::vector<std::string>(1));
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    std::string& field = rows.back().back();
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == separator) {
      rows.back().emplace_back();
    } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      ++i;
      rows.emplace_back(1);
    } else {
      EXPECT_NE(c, '\n') << "a bare line feed at " << i;
      field += c;
    }
  }
  EXPECT_EQ(rows.back(), std::vector<std::string>(1)) << "the last line ends in CR LF";
  rows.pop_back();
  return rows;
}

std::string isoTime(const std::array<uint16_t, 7>& t) {
  char text[64];
  std::snprintf(text, sizeof text, "%04u-%02u-%02uT%02u:%02u:%02u.%03u", t[0], t[1], t[2], t[3], t[4], t[5], t[6]);
  return text;
}

uint32_t floatBits(const std::string& text, bool decimalComma) {
  std::string copy = text;
  if (decimalComma) std::replace(copy.begin(), copy.end(), ',', '.');
  char* end = nullptr;
  const float value = std::strtof(copy.c_str(), &end);
  EXPECT_EQ(*end, '\0') << text;
  return std::isnan(value) ? 0x7FC00000u : std::bit_cast<uint32_t>(value);
}

uint32_t expectedBits(float value) { return std::isnan(value) ? 0x7FC00000u : std::bit_cast<uint32_t>(value); }

void expectReadBackExactly(const testsupport::WrittenJournal& written, const std::string& text, char separator,
                           bool decimalComma) {
  const auto rows = parseCsv(text, separator);
  ASSERT_EQ(rows.size(), written.records.size() + 1);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"record", "time", "Давление", "Уровень", "Счётчик", "Импульсы",
                                               "Т \"подачи\", °C"}));
  for (std::size_t r = 0; r < written.records.size(); ++r) {
    const auto& row = rows[r + 1];
    ASSERT_EQ(row.size(), 7u);
    EXPECT_EQ(row[0], std::to_string(r + 1));
    EXPECT_EQ(row[1], isoTime(written.records[r].time));
    for (std::size_t v = 0; v < 4; ++v) {
      EXPECT_EQ(row[2 + v], std::to_string(std::get<int64_t>(written.records[r].values[v])));
    }
    EXPECT_EQ(floatBits(row[6], decimalComma), expectedBits(std::get<float>(written.records[r].values[4])))
        << "record " << r + 1 << ": " << row[6];
  }
}

TEST(JournalExport, CsvReadsBackEveryRecordNumberTimeAndValueExactly) {
  const auto written = testsupport::fiveTypeJournal(44);
  const JournalReader reader = readerOf(written);
  const std::string text = exported(reader, zarven::allRecords(reader));
  expectReadBackExactly(written, text, ',', false);
  // The shortest forms, as a person reads them.
  EXPECT_NE(text.find("\r\n1,2024-01-01T00:00:00.000,-32768,0,-2147483648,0,0.1\r\n"), std::string::npos);
  EXPECT_NE(text.find("\r\n2,2024-01-01T00:00:02.500,32767,65535,2147483647,4294967295,-0\r\n"), std::string::npos);
  EXPECT_NE(text.find(",1e-45\r\n"), std::string::npos);
  EXPECT_NE(text.find(",0.33333334\r\n"), std::string::npos);
}

TEST(JournalExport, ExcelFormHasAByteOrderMarkSemicolonsAndDecimalCommas) {
  const auto written = testsupport::fiveTypeJournal(22);
  const JournalReader reader = readerOf(written);
  const std::string text = exported(reader, zarven::allRecords(reader), {ExportFormat::Csv, true});
  ASSERT_EQ(text.substr(0, 3), "\xEF\xBB\xBF");
  expectReadBackExactly(written, text.substr(3), ';', true);
  EXPECT_EQ(text.substr(3, text.find("\r\n") - 3), "record;time;Давление;Уровень;Счётчик;Импульсы;\"Т \"\"подачи\"\", °C\"");
  EXPECT_NE(text.find(";0,1\r\n"), std::string::npos);
  EXPECT_NE(text.find(";60,5\r\n"), std::string::npos);
}

TEST(JournalExport, JsonLinesGiveOneObjectPerRecordWithTheColumnNames) {
  const auto written = testsupport::fiveTypeJournal(11);
  const JournalReader reader = readerOf(written);
  const std::string text = exported(reader, zarven::allRecords(reader), {ExportFormat::Jsonl, false});
  const QList<QByteArray> lines = QByteArray::fromStdString(text).split('\n');
  ASSERT_EQ(lines.size(), 12);
  EXPECT_TRUE(lines.back().isEmpty());
  for (std::size_t r = 0; r < 11; ++r) {
    QJsonParseError error{};
    const QJsonObject object = QJsonDocument::fromJson(lines[static_cast<qsizetype>(r)], &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << lines[static_cast<qsizetype>(r)].toStdString();
    EXPECT_EQ(object.value(QStringLiteral("record")).toInteger(), static_cast<qint64>(r + 1));
    EXPECT_EQ(object.value(QStringLiteral("time")).toString().toStdString(), isoTime(written.records[r].time));
    EXPECT_EQ(object.value(QStringLiteral("Давление")).toInteger(), std::get<int64_t>(written.records[r].values[0]));
    EXPECT_EQ(object.value(QStringLiteral("Импульсы")).toInteger(), std::get<int64_t>(written.records[r].values[3]));
    const float real = std::get<float>(written.records[r].values[4]);
    const QJsonValue shown = object.value(QStringLiteral("Т \"подачи\", °C"));
    if (std::isfinite(real)) {
      EXPECT_EQ(static_cast<float>(shown.toDouble()), real);
      // The text itself, as a JSON reader that keeps a negative zero sees it.
      EXPECT_TRUE(lines[static_cast<qsizetype>(r)].endsWith(":" + QByteArray::fromStdString(zarven::floatText(real)) + "}"));
    } else {
      EXPECT_TRUE(shown.isNull()) << "JSON has no NaN or infinity";
    }
  }
}

TEST(JournalExport, TimeBoundsAreInclusive) {
  const JournalReader reader = readerOf(testsupport::fiveTypeJournal(10));  // 00:00:00.000 .. 00:00:22.500
  using zarven::RecordTime;
  EXPECT_EQ(zarven::recordsWithin(reader, RecordTime{2024, 1, 1, 0, 0, 5, 0}, RecordTime{2024, 1, 1, 0, 0, 10, 0}),
            (std::vector<std::size_t>{2, 3, 4}));
  EXPECT_EQ(zarven::recordsWithin(reader, RecordTime{2024, 1, 1, 0, 0, 5, 1}, std::nullopt),
            (std::vector<std::size_t>{3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(zarven::recordsWithin(reader, std::nullopt, RecordTime{2024, 1, 1, 0, 0, 2, 499}),
            (std::vector<std::size_t>{0}));
  EXPECT_TRUE(zarven::recordsWithin(reader, RecordTime{2025, 1, 1, 0, 0, 0, 0}, std::nullopt).empty());
}

TEST(JournalExport, ColumnNamesAreTheVariablesNamesTellingRepeatsApart) {
  testsupport::WrittenJournal written;
  written.variables = {{1, 5, "a"}, {2, 5, "a"}, {3, 5, ""}, {4, 5, "time"}, {4, 5, "time"}};
  const JournalReader reader = readerOf(written);
  EXPECT_EQ(zarven::exportColumnNames(reader.header()),
            (std::vector<std::string>{"record", "time", "a", "a #2", "#3", "time #4", "time #4/2"}));
}

TEST(JournalExport, AFailingSinkEndsTheExport) {
  const JournalReader reader = readerOf(testsupport::fiveTypeJournal(5000));
  int pieces = 0;
  EXPECT_FALSE(zarven::exportRecords(reader, zarven::allRecords(reader), {}, [&pieces](std::string_view) {
    ++pieces;
    return false;
  }));
  EXPECT_EQ(pieces, 1);
}

}  // namespace
