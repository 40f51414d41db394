// The exporter: a journal written by the tests exported and read back
// exactly, the Excel form, JSON Lines, time bounds and column names.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "platform/cp1251.h"
#include "tests/support/journal_writer.h"
#include "zarven/journal_export.h"
#include "zarven/zarven.h"

namespace {

using testsupport::JournalWriter;
using zarven::ExportFormat;
using zarven::JournalReader;

// Takes a journal through the writer and the reader, so the export tests start from parsed bytes.
// A refused journal throws, since ASSERT macros cannot be used in a function that returns a value;
// the code is not examined.
JournalReader readerOf(const testsupport::WrittenJournal& written) {
  int32_t code = -1;
  auto reader = JournalReader::read(JournalWriter::write(written), code);
  if (!reader) throw std::runtime_error("journal refused");
  return std::move(*reader);
}

// Collects the whole export in one string. The sink returns true to ask for more, and the default
// bounds leave both ends open. A failed export is recorded as a test failure, but the text
// gathered so far is still returned.
std::string exported(const JournalReader& reader, zarven::ExportOptions options = {}, zarven::TimeBounds bounds = {}) {
  std::string text;
  const zarven::ExportResult result = zarven::exportWithin(reader, bounds, options, [&text](std::string_view piece) {
    text += piece;
    return true;
  });
  EXPECT_TRUE(result.ok());
  return text;
}

// RFC 4180: lines end in CR LF; a quoted field may hold the separator, quotes
// (doubled) and line breaks.
std::vector<std::vector<std::string>> parseCsv(std::string_view text, char separator) {
  // Starts with one row of one empty field, so rows.back().back() exists from the first character
  // on; each separator and line end adds the next empty field or row.
  std::vector<std::vector<std::string>> rows(1, std::vector<std::string>(1));
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    std::string& field = rows.back().back();
    if (quoted) {
      // The doubled quote must be looked for before the closing one, or a quote inside a name
      // would end the field early. Both characters are used up and one is kept.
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
      // Only CR followed by LF ends a row; a lone CR falls through to the last branch and stays in
      // the field, while a lone LF there is reported.
      ++i;
      rows.emplace_back(1);
    } else {
      EXPECT_NE(c, '\n') << "a bare line feed at " << i;
      field += c;
    }
  }
  // The final CR LF has already opened one more row holding a single empty field. That row is
  // proof of the line end, not data, so it is dropped.
  EXPECT_EQ(rows.back(), std::vector<std::string>(1)) << "the last line ends in CR LF";
  rows.pop_back();
  return rows;
}

// Prints the seven fields as they stand, with no carrying, so it gives the expected text only for
// stamps whose milliseconds are below 1000.
std::string isoTime(const std::array<uint16_t, 7>& t) {
  char text[64];
  std::snprintf(text, sizeof text, "%04u-%02u-%02uT%02u:%02u:%02u.%03u", t[0], t[1], t[2], t[3], t[4], t[5], t[6]);
  return text;
}

// Returns bits rather than a float so that -0 and 0 differ and a NaN can equal another: every NaN
// becomes 0x7FC00000, as in expectedBits. The check on end catches leftover text, such as a
// decimal comma in the form that should have a point.
uint32_t floatBits(const std::string& text, bool decimalComma) {
  std::string copy = text;
  if (decimalComma) std::replace(copy.begin(), copy.end(), ',', '.');
  char* end = nullptr;
  const float value = std::strtof(copy.c_str(), &end);
  EXPECT_EQ(*end, '\0') << text;
  return std::isnan(value) ? 0x7FC00000u : std::bit_cast<uint32_t>(value);
}

uint32_t expectedBits(float value) { return std::isnan(value) ? 0x7FC00000u : std::bit_cast<uint32_t>(value); }

// Checks a whole CSV text against the journal it came from. It expects the columns of
// fiveTypeJournal: record, time, four integers, then one float. The excel flag selects the Russian
// headings and the decimal comma; the caller removes the byte order mark first.
void expectReadBackExactly(const testsupport::WrittenJournal& written, const std::string& text, char separator,
                           bool excel) {
  const bool decimalComma = excel;
  const auto rows = parseCsv(text, separator);
  // Stops here on a wrong row count, because the loop below indexes rows by record. An ASSERT
  // leaves only this helper; the calling test goes on.
  ASSERT_EQ(rows.size(), written.records.size() + 1);
  EXPECT_EQ(rows[0], (std::vector<std::string>{excel ? "Запись" : "record", excel ? "Время" : "time", "Давление",
                                               "Уровень", "Счётчик", "Импульсы", "Т \"подачи\", °C"}));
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
  const std::string text = exported(reader);
  expectReadBackExactly(written, text, ',', false);
  // The shortest forms, as a person reads them.
  EXPECT_NE(text.find("\r\n1,2024-01-01T00:00:00.000,-32768,0,-2147483648,0,0.1\r\n"), std::string::npos);
  // The last field keeps the sign of negative zero, which comparing the numbers with == would not
  // notice.
  EXPECT_NE(text.find("\r\n2,2024-01-01T00:00:02.500,32767,65535,2147483647,4294967295,-0\r\n"), std::string::npos);
  // The smallest positive float is about 1.4e-45, yet one digit is enough to read it back. One
  // third, on the next line, needs eight.
  EXPECT_NE(text.find(",1e-45\r\n"), std::string::npos);
  EXPECT_NE(text.find(",0.33333334\r\n"), std::string::npos);
}

TEST(JournalExport, ExcelFormHasAByteOrderMarkSemicolonsAndDecimalCommas) {
  const auto written = testsupport::fiveTypeJournal(22);
  const JournalReader reader = readerOf(written);
  const std::string text = exported(reader, {ExportFormat::Csv, true});
  // An assertion, since the substr(3) calls below need the mark to be there; left in place, it
  // would become part of the first heading.
  ASSERT_EQ(text.substr(0, 3), "\xEF\xBB\xBF");
  expectReadBackExactly(written, text.substr(3), ';', true);
  // The length is the position of the first CR LF less the three bytes skipped. The last name is
  // quoted because it holds quotes, which are doubled.
  EXPECT_EQ(text.substr(3, text.find("\r\n") - 3),
            "Запись;Время;Давление;Уровень;Счётчик;Импульсы;\"Т \"\"подачи\"\", °C\"");
  EXPECT_NE(text.find(";0,1\r\n"), std::string::npos);
  EXPECT_NE(text.find(";60,5\r\n"), std::string::npos);
}

TEST(JournalExport, JsonLinesGiveOneObjectPerRecordWithTheColumnNames) {
  const auto written = testsupport::fiveTypeJournal(11);
  const JournalReader reader = readerOf(written);
  const std::string text = exported(reader, {ExportFormat::Jsonl, false});
  const QList<QByteArray> lines = QByteArray::fromStdString(text).split('\n');
  // Eleven records make eleven lines, and splitting after the last line feed adds an empty twelfth
  // piece.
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
    // The float is the last variable, so its text must stand right before the closing brace; the
    // endsWith check below relies on that.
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

TEST(JournalExport, TimeBoundsAreInclusiveAndARangeWithoutRecordsIsToldApart) {
  const JournalReader reader = readerOf(testsupport::fiveTypeJournal(10));  // 00:00:00.000 .. 00:00:22.500
  using zarven::RecordTime;
  struct Case {
    zarven::TimeBounds bounds;
    std::vector<std::string> records;
  };
  // Record n is stamped (n - 1) * 2.5 s after midnight, so the bounds 5 s and 10 s fall exactly on
  // records 3 and 5 and both are kept. One millisecond later drops record 3, and 2.499 s just
  // misses record 2. Bounds in reverse order select nothing and are no error.
  const Case cases[] = {
      {{RecordTime{2024, 1, 1, 0, 0, 5, 0}, RecordTime{2024, 1, 1, 0, 0, 10, 0}}, {"3", "4", "5"}},
      {{RecordTime{2024, 1, 1, 0, 0, 5, 1}, std::nullopt}, {"4", "5", "6", "7", "8", "9", "10"}},
      {{std::nullopt, RecordTime{2024, 1, 1, 0, 0, 2, 499}}, {"1"}},
      {{RecordTime{2025, 1, 1, 0, 0, 0, 0}, std::nullopt}, {}},
      {{RecordTime{2024, 1, 1, 0, 0, 10, 0}, RecordTime{2024, 1, 1, 0, 0, 5, 0}}, {}},
  };
  for (const Case& c : cases) {
    std::string text;
    const zarven::ExportResult result = zarven::exportWithin(reader, c.bounds, {}, [&text](std::string_view piece) {
      text += piece;
      return true;
    });
    const auto rows = parseCsv(text, ',');
    std::vector<std::string> numbers;
    for (std::size_t r = 1; r < rows.size(); ++r) numbers.push_back(rows[r][0]);
    EXPECT_EQ(numbers, c.records);
    EXPECT_EQ(result.recordsWritten, c.records.size());
    EXPECT_EQ(result.rangeEmpty(), c.records.empty());
    EXPECT_TRUE(result.ok());
    EXPECT_EQ(rows.size(), c.records.size() + 1) << "the header is always written";
  }
}

TEST(JournalExport, ChosenRecordsAreWrittenInTheOrderGiven) {
  const JournalReader reader = readerOf(testsupport::fiveTypeJournal(10));
  std::string text;
  // These are zero-based indices, while the record column counts from one: 7 and 2 come out as "8"
  // and "3", not sorted.
  const std::size_t chosen[] = {7, 2};
  const zarven::ExportResult result = zarven::exportRecords(reader, chosen, {}, [&text](std::string_view piece) {
    text += piece;
    return true;
  });
  EXPECT_EQ(result.recordsWritten, 2u);
  const auto rows = parseCsv(text, ',');
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1][0], "8");
  EXPECT_EQ(rows[2][0], "3");
}

// A name that a spreadsheet would run (OWASP's CSV injection) is written as
// text with a leading apostrophe, in both CSV forms; values that are numbers,
// negative ones included, stay numbers, and JSON keeps the names as they are.
TEST(JournalExport, NamesASpreadsheetWouldRunAreWrittenAsText) {
  testsupport::WrittenJournal written;
  written.variables = {{1, 1, "=1+1"},
                       {2, 1, "+A"},
                       {3, 1, "-2"},
                       {4, 1, "@SUM(A1)"},
                       {5, 1, "\tTab"},
                       {6, 1, "\rCR"},
                       {7, 1, "=CONCAT(\"A\";\"B\")"},
                       {8, 1, "a=b"},
                       {9, 1, " =x"}};
  testsupport::WrittenRecord record;
  record.time = {2024, 1, 1, 0, 0, 0, 0};
  // The explicit int64_t picks the integer alternative of the value. The nine values run from -5
  // to -13, so each starts with a minus sign, as the name "-2" does.
  for (int i = 0; i < 9; ++i) record.values.emplace_back(int64_t{-5 - i});
  written.records = {record};
  const JournalReader reader = readerOf(written);
  // Only the first character decides: "a=b" and " =x" stay as they are, though both contain an
  // equals sign.
  const std::vector<std::string> safe{"'=1+1", "'+A", "'-2", "'@SUM(A1)", "'\tTab", "'\rCR", "'=CONCAT(\"A\";\"B\")",
                                      "a=b",   " =x"};
  for (const bool excel : {false, true}) {
    const char separator = excel ? ';' : ',';
    const std::string text = exported(reader, {ExportFormat::Csv, excel});
    const auto rows = parseCsv(excel ? text.substr(3) : text, separator);
    ASSERT_EQ(rows.size(), 2u);
    // Skips the record and time columns, which come before the variables.
    EXPECT_EQ(std::vector<std::string>(rows[0].begin() + 2, rows[0].end()), safe) << "excel " << excel;
    EXPECT_EQ(std::vector<std::string>(rows[1].begin() + 2, rows[1].end()),
              (std::vector<std::string>{"-5", "-6", "-7", "-8", "-9", "-10", "-11", "-12", "-13"}));
  }
  const std::string json = exported(reader, {ExportFormat::Jsonl, false});
  EXPECT_NE(json.find("{\"record\":1,\"time\":\"2024-01-01T00:00:00.000\",\"=1+1\":-5,"), std::string::npos) << json;
}

// A NaN is "nan" whatever its sign bit; a stamp that is no date keeps its
// fields, with the milliseconds past 999 carried into the seconds.
TEST(JournalExport, TextsOfNanAndOfAStampThatIsNoDate) {
  testsupport::WrittenJournal written;
  written.variables = {{1, 5, "x"}};
  // A quiet NaN with its sign bit set; the assertion that follows makes sure the sign is really
  // there, or the test would prove nothing about it.
  const auto negativeNan = std::bit_cast<float>(0xFFC00000u);
  ASSERT_TRUE(std::signbit(negativeNan));
  written.records = {{{2024, 1, 1, 0, 0, 0, 0}, {negativeNan}},
                     {{2024, 13, 32, 25, 61, 61, 1500}, {std::numeric_limits<float>::quiet_NaN()}},
                     {{2024, 2, 30, 1, 2, 3, 65535}, {-1.5f}}};
  const JournalReader reader = readerOf(written);
  // In record 2, 1500 ms adds one second to 61 and leaves .500; in record 3, 65535 ms adds 65 to 3
  // and leaves .535. The carry stops at the seconds, so 62 and 68 are printed and the minutes do
  // not change.
  EXPECT_EQ(exported(reader),
            "record,time,x\r\n"
            "1,2024-01-01T00:00:00.000,nan\r\n"
            "2,2024-13-32T25:61:62.500,nan\r\n"
            "3,2024-02-30T01:02:68.535,-1.5\r\n");
  EXPECT_EQ(zarven::floatText(negativeNan), "nan");
}

TEST(JournalExport, ColumnNamesAreTheVariablesNamesTellingRepeatsApart) {
  testsupport::WrittenJournal written;
  written.variables = {{1, 5, "a"}, {2, 5, "a"}, {3, 5, ""}, {4, 5, "time"}, {4, 5, "time"}};
  const JournalReader reader = readerOf(written);
  // A repeated name gets its variable's number, as "a #2" does, and an empty one becomes the
  // number alone. "time" clashes with the fixed column, and since both such variables have number
  // 4, the second also needs "/2".
  EXPECT_EQ(zarven::exportColumnNames(reader.header()),
            (std::vector<std::string>{"record", "time", "a", "a #2", "#3", "time #4", "time #4/2"}));
  // Names are held in the journal as CP1251, hence the conversion; the ASCII names above are the
  // same in both encodings. In the Excel form the fixed heading is "Время", so that name now
  // clashes and "time" does not.
  written.variables = {{1, 5, platform::utf8ToCp1251("Время")}, {2, 5, "time"}};
  EXPECT_EQ(zarven::exportColumnNames(readerOf(written).header(), {ExportFormat::Csv, true}),
            (std::vector<std::string>{"Запись", "Время", "Время #1", "time"}));
}

TEST(JournalExport, AFailingSinkEndsTheExport) {
  const JournalReader reader = readerOf(testsupport::fiveTypeJournal(5000));
  int pieces = 0;
  const zarven::ExportResult result = zarven::exportWithin(reader, {}, {}, [&pieces](std::string_view) {
    ++pieces;
    return false;
  });
  // The failure must be told apart from a range without records, even if nothing was written. The
  // sink refuses its first piece and must not be called again, so pieces stays at 1.
  EXPECT_EQ(result.failure, zarven::ExportFailure::Write);
  EXPECT_FALSE(result.rangeEmpty());
  EXPECT_LT(result.recordsWritten, 5000u);
  EXPECT_EQ(pieces, 1);
}

}  // namespace
