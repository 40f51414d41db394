// The generator and reader the controller emulator uses: records, values,
// time arithmetic and the search by time.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

#include "zarven/journal_generator.h"
#include "zarven/journal_reader.h"

namespace {

using zarven::RecordTime;
using zarven::VariableType;

// Packed without padding, the values start at offsets 9, 11, 13, 17 and 21 after the 9-byte time
// stamp, and a record takes 25 bytes. Tests below count on these numbers and on the positions 0 to
// 4, so reordering the list breaks them.
zarven::JournalDescription oneOfEachType() {
  zarven::JournalDescription d;
  d.controllerName = "Насосная";
  d.variables = {{1, VariableType::Int16, "i16"},
                 {2, VariableType::UInt16, "u16"},
                 {3, VariableType::Int32, "i32"},
                 {4, VariableType::UInt32, "u32"},
                 {5, VariableType::Float32, "f32"}};
  return d;
}

// Throws where a test would assert, because gtest's ASSERT macros need a function that returns
// void; the exception still fails the calling test.
zarven::JournalLayout layoutOf(const zarven::Journal& journal) {
  const auto layout = zarven::readJournalLayout(journal.header);
  if (!layout) throw std::runtime_error("generated header refused");
  return *layout;
}

TEST(JournalGenerator, RecordsHoldTheirTimeStampAndValuesAtTheDocumentedOffsets) {
  const std::vector<zarven::JournalRecord> records = {
      {{2005, 3, 7, 10, 20, 30, 999}, {-2, 65535, -70000, 4000000000.0, 1.5}},
  };
  const auto journal = zarven::buildJournal(oneOfEachType(), records);
  ASSERT_EQ(journal.data.size(), 9u + 2 + 2 + 4 + 4 + 4);
  // Multi-byte fields are little-endian: 2005 is 0x07D5, stored as D5 07, and -70000 is
  // 0xFFFEEE90, stored as 90 EE FE FF. Month to second take one byte each.
  const std::vector<uint8_t> expected = {
      0xD5, 0x07, 3, 7, 10, 20, 30, 0xE7, 0x03,  // 2005-03-07 10:20:30.999
      0xFE, 0xFF,                                 // -2
      0xFF, 0xFF,                                 // 65535
      0x90, 0xEE, 0xFE, 0xFF,                     // -70000
      0x00, 0x28, 0x6B, 0xEE,                     // 4000000000
      0x00, 0x00, 0xC0, 0x3F,                     // 1.5f
  };
  EXPECT_EQ(journal.data, expected);
}

// One value handed to the generator and what must be read back. The variable is a zero-based
// position in oneOfEachType(), not the variable's number.
struct Conversion {
  std::size_t variable;
  double given;
  double stored;
};

TEST(JournalGenerator, ValuesAreRoundedAndClampedToTheirType) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  // Values out of range stop at the nearer end of the type instead of wrapping: 40000 as Int16
  // gives 32767, -5 as UInt16 gives 0. Getting 2 from 1.6 tells rounding from truncation, and
  // 1e300 stops at the largest float rather than at infinity.
  const Conversion conversions[] = {
      {0, 40000, 32767},  {0, -40000, -32768}, {0, 1.6, 2},           {0, kNaN, 0},
      {1, -5, 0},         {1, 70000, 65535},   {2, 3e9, 2147483647},  {2, -3e9, -2147483648.0},
      {3, -1, 0},         {3, 5e9, 4294967295}, {4, 1e300, std::numeric_limits<float>::max()},
      {4, -0.25, -0.25},
  };
  std::vector<zarven::JournalRecord> records;
  for (const Conversion& c : conversions) {
    records.push_back({{2005, 1, 1}, std::vector<double>(5, 0.0)});
    records.back().values[c.variable] = c.given;
  }
  const auto journal = zarven::buildJournal(oneOfEachType(), records);
  const auto layout = layoutOf(journal);
  for (std::size_t i = 0; i < records.size(); ++i) {
    const Conversion& c = conversions[i];
    EXPECT_EQ(zarven::recordValue(journal.data, layout, i, c.variable), c.stored)
        << "variable " << c.variable << " given " << c.given;
  }
}

TEST(JournalGenerator, RecordSizeOptionPadsEveryRecordWithZeros) {
  auto description = oneOfEachType();
  description.recordSize = 40;
  // Record r holds r * 10 + 1 to r * 10 + 5, at most 25. All fifteen values differ, none is zero
  // like the padding, and all five types hold them exactly, so they can be compared with ==.
  const auto valueOf = [](uint32_t r, std::size_t v) { return r * 10.0 + static_cast<double>(v) + 1; };
  const auto journal = zarven::buildJournal(description, zarven::RecordRun{3, {2005, 3, 7}, 10, valueOf});
  ASSERT_EQ(journal.data.size(), 3u * 40);
  const auto layout = layoutOf(journal);
  EXPECT_EQ(layout.recordSize, 40);
  for (uint32_t r = 0; r < 3; ++r) {
    for (std::size_t v = 0; v < 5; ++v) {
      EXPECT_EQ(zarven::recordValue(journal.data, layout, r, v), valueOf(r, v));
    }
    for (std::size_t b = 25; b < 40; ++b) EXPECT_EQ(journal.data[r * 40 + b], 0) << "record " << r << " byte " << b;
  }
}

TEST(JournalGenerator, RefusesWhatTheFormatCannotHold) {
  // Other tests build journals from a default RecordRun without trouble, so the refusals of
  // tooSmall and tooWide must come from the record size.
  auto tooSmall = oneOfEachType();
  tooSmall.recordSize = 24;  // the time stamp and values take 25
  EXPECT_THROW(zarven::buildJournal(tooSmall, zarven::RecordRun{}), std::invalid_argument);

  auto tooWide = oneOfEachType();
  tooWide.variables.assign(16400, {1, VariableType::Float32, ""});  // 9 + 65600 bytes per record
  EXPECT_THROW(zarven::buildJournal(tooWide, zarven::RecordRun{}), std::invalid_argument);

  EXPECT_THROW(zarven::buildJournal(oneOfEachType(), {{{2005, 1, 1}, {1, 2}}}), std::invalid_argument);
  EXPECT_THROW(zarven::buildJournal(oneOfEachType(), zarven::RecordRun{65536, {2005, 1, 1}, 1, {}}),
               std::invalid_argument);
  EXPECT_THROW(zarven::buildJournal(oneOfEachType(), zarven::RecordRun{1, {2005, 2, 30}, 1, {}}),
               std::invalid_argument);
  std::vector<uint8_t> shortHeader(87);
  EXPECT_THROW(zarven::sealHeader(shortHeader), std::invalid_argument);
}

struct TimeStep {
  RecordTime from;
  uint64_t milliseconds;
  RecordTime to;
};

TEST(JournalGenerator, TimeStampsFollowTheCalendar) {
  // The end of 28 February leads to the 29th in 2004 but to 1 March in 2005. The last row adds a
  // leap year's 366 days; the ull suffix keeps that product, 31622400000, from overflowing int.
  const TimeStep steps[] = {
      {{2005, 3, 7, 10, 20, 30, 250}, 0, {2005, 3, 7, 10, 20, 30, 250}},
      {{2005, 3, 7, 10, 20, 30, 250}, 1750, {2005, 3, 7, 10, 20, 32, 0}},
      {{2004, 2, 28, 23, 59, 59, 999}, 1, {2004, 2, 29, 0, 0, 0, 0}},
      {{2005, 2, 28, 23, 59, 59, 999}, 1, {2005, 3, 1, 0, 0, 0, 0}},
      {{2001, 12, 31, 23, 59, 59, 500}, 500, {2002, 1, 1, 0, 0, 0, 0}},
      {{2004, 1, 1}, 366ull * 86400 * 1000, {2005, 1, 1}},
  };
  for (const TimeStep& step : steps) {
    EXPECT_EQ(zarven::addMilliseconds(step.from, step.milliseconds), step.to) << step.milliseconds;
  }
  // Each of these breaks one field: month 13, 29 February in a common year, hour 24, minute 60,
  // millisecond 1000, year 65535. A bad start time is refused, not normalised.
  for (const RecordTime invalid : {RecordTime{2005, 13, 1}, RecordTime{2005, 2, 29}, RecordTime{2005, 1, 1, 24},
                                   RecordTime{2005, 1, 1, 0, 60}, RecordTime{2005, 1, 1, 0, 0, 0, 1000},
                                   RecordTime{65535, 1, 1}}) {
    EXPECT_THROW(zarven::addMilliseconds(invalid, 1), std::invalid_argument);
  }
  EXPECT_THROW(zarven::addMilliseconds({32767, 12, 31, 23, 59, 59, 999}, 1), std::invalid_argument);
  EXPECT_THROW(zarven::addMilliseconds({2005, 1, 1}, std::numeric_limits<uint64_t>::max()), std::invalid_argument);
}

TEST(JournalReader, RunOfRecordsReadsBackInOrder) {
  const auto journal =
      zarven::buildJournal(oneOfEachType(), zarven::RecordRun{1000, {2005, 3, 7, 23, 59, 0, 0}, 250, {}});
  const auto layout = layoutOf(journal);
  EXPECT_EQ(layout.recordCount, 1000);
  EXPECT_EQ(layout.dataLength, journal.data.size());
  EXPECT_EQ(layout.headerLength, journal.header.size());
  ASSERT_EQ(layout.variables.size(), 5u);
  EXPECT_EQ(layout.variables[4].number, 5);
  EXPECT_EQ(layout.variables[4].type, VariableType::Float32);
  EXPECT_EQ(layout.variables[4].offset, 21u);
  EXPECT_EQ(zarven::recordTime(journal.data, layout, 0), (RecordTime{2005, 3, 7, 23, 59, 0, 0}));
  // Record 999 comes 999 * 250 ms = 249.75 s after 23:59:00, that is 4 min 9.75 s later, which
  // crosses midnight into 8 March.
  EXPECT_EQ(zarven::recordTime(journal.data, layout, 999), (RecordTime{2005, 3, 8, 0, 3, 9, 750}));
  EXPECT_THROW(zarven::recordTime(journal.data, layout, 1000), std::out_of_range);
  // The layout still promises 1000 records but this span holds ten, indices 0 to 9, so the bounds
  // check has to look at the bytes given as well as at the count.
  EXPECT_THROW(zarven::recordTime(std::span(journal.data).first(25 * 10), layout, 10), std::out_of_range);
}

TEST(JournalReader, RefusesAHeaderTheLibraryRefuses) {
  auto journal = zarven::buildJournal(oneOfEachType(), zarven::RecordRun{});
  journal.header[100] ^= 1;
  EXPECT_FALSE(zarven::readJournalLayout(journal.header));
  EXPECT_FALSE(zarven::readJournalLayout(std::span(journal.header).first(84)));
}

// The record is counted from one, unlike the zero-based index that recordValue and recordTime
// take; 0 means the key is earlier than the first record.
struct Search {
  RecordTime key;
  uint16_t record;
};

TEST(JournalReader, FindsTheLastRecordAtOrBeforeATime) {
  // Records 1..5, one second apart; records 3 and 4 share a stamp.
  const RecordTime stamps[] = {{2001, 12, 19, 9, 59, 58, 120}, {2001, 12, 19, 9, 59, 59, 120},
                               {2001, 12, 19, 10, 0, 0, 120},  {2001, 12, 19, 10, 0, 0, 120},
                               {2001, 12, 19, 10, 0, 1, 120}};
  std::vector<zarven::JournalRecord> records;
  for (const RecordTime& stamp : stamps) records.push_back({stamp, std::vector<double>(5, 0.0)});
  const auto journal = zarven::buildJournal(oneOfEachType(), records);
  const auto layout = layoutOf(journal);
  // A key of 10:00:00.000 falls between records 2 and 3 and gives 2; 10:00:00.120 equals both 3
  // and 4 and gives the later one. The key with 255 in its fields is no date, yet it must simply
  // sort after everything and not be refused.
  const Search searches[] = {
      {{2001, 12, 19, 9, 59, 58, 119}, 0},   {{2001, 12, 19, 9, 59, 58, 120}, 1},
      {{2001, 12, 19, 10, 0, 0, 0}, 2},      {{2001, 12, 19, 10, 0, 0, 120}, 4},
      {{2001, 12, 19, 10, 0, 1, 119}, 4},    {{2001, 12, 19, 10, 0, 1, 120}, 5},
      {{65535, 255, 255, 255, 255, 255, 65535}, 5},
      {{1999, 1, 1}, 0},
  };
  for (const Search& search : searches) {
    EXPECT_EQ(zarven::findRecordAtOrBefore(journal.data, layout, search.key), search.record)
        << int{search.key.hour} << ':' << int{search.key.minute} << ':' << int{search.key.second} << '.'
        << search.key.millisecond;
  }
  const auto empty = zarven::buildJournal(oneOfEachType(), zarven::RecordRun{});
  EXPECT_EQ(zarven::findRecordAtOrBefore(empty.data, layoutOf(empty), {65535}), 0);
}

}  // namespace
