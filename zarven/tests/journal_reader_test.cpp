// The reader against journals the tests write byte by byte: the header, the
// variables and every record's time and value, a data area cut short, and the
// headers it must refuse.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "tests/support/journal_writer.h"
#include "zarven/journal_reader.h"
#include "zarven/zarven.h"

namespace {

using testsupport::JournalWriter;
using zarven::JournalReader;
using zarven::RecordTime;
using zarven::VariableType;

// The code starts at -1, which is no result code, so a read that forgets to set it is noticed. A
// refusal throws because gtest's ASSERT macros cannot be used in a function that returns a value;
// gtest reports the exception as a failure of the test.
JournalReader readOrFail(std::vector<uint8_t> file) {
  int32_t code = -1;
  auto reader = JournalReader::read(std::move(file), code);
  EXPECT_EQ(code, ZJ_OK);
  if (!reader) throw std::runtime_error("journal refused");
  return std::move(*reader);
}

TEST(JournalReader, GivesTheHeaderAndEveryRecordOfAllFiveTypesExactly) {
  const testsupport::WrittenJournal written = testsupport::fiveTypeJournal(60);
  const JournalReader reader = readOrFail(JournalWriter::write(written));

  EXPECT_EQ(reader.header().controllerName, "Котельная №3");
  EXPECT_EQ(reader.header().versionText, "ZRV-4.2");
  ASSERT_EQ(reader.variableCount(), 5u);
  // The order is that of the variables in the journal. The loops below rely on it: indexes 0 to 3
  // are integers and 4 is the float.
  const VariableType types[] = {VariableType::Int16, VariableType::UInt16, VariableType::Int32, VariableType::UInt32,
                                VariableType::Float32};
  for (std::size_t v = 0; v < 5; ++v) {
    EXPECT_EQ(reader.header().variables[v].number, written.variables[v].number);
    EXPECT_EQ(reader.header().variables[v].type, types[v]);
  }
  EXPECT_EQ(reader.header().variables[0].name, "Давление");
  EXPECT_EQ(reader.header().variables[4].name, "Т \"подачи\", °C");
  ASSERT_EQ(reader.recordCount(), 60u);
  EXPECT_FALSE(reader.cutShort());

  for (std::size_t r = 0; r < 60; ++r) {
    const auto& t = written.records[r].time;
    // Braces reject narrowing, so the five middle parts are cast to a byte. The first part, the
    // year, and the last, the milliseconds, do not fit in a byte and stay as they are.
    EXPECT_EQ(reader.time(r), (RecordTime{t[0], static_cast<uint8_t>(t[1]), static_cast<uint8_t>(t[2]),
                                          static_cast<uint8_t>(t[3]), static_cast<uint8_t>(t[4]),
                                          static_cast<uint8_t>(t[5]), t[6]}));
    for (std::size_t v = 0; v < 4; ++v) {
      const zarven::Value value = reader.value(r, v);
      EXPECT_TRUE(value.isInteger());
      // The four integer types are all widened to int64_t, which keeps both -32768 and 4294967295
      // exact.
      EXPECT_EQ(value.integer, std::get<int64_t>(written.records[r].values[v])) << "record " << r << " variable " << v;
    }
    const zarven::Value real = reader.value(r, 4);
    // The bits are compared rather than the numbers, since == would take -0 for 0 and would fail
    // on equal NaNs.
    EXPECT_EQ(std::bit_cast<uint32_t>(real.real), std::bit_cast<uint32_t>(std::get<float>(written.records[r].values[4])))
        << "record " << r;
  }
  // Index 60 and variable 5 are the first ones past the end, so a bound that is off by one would
  // be caught.
  EXPECT_THROW(reader.time(60), std::out_of_range);
  EXPECT_THROW(reader.value(0, 5), std::out_of_range);
}

TEST(JournalReader, ADataAreaCutShortGivesItsWholeRecordsAndTheDeclaredCount) {
  std::vector<uint8_t> file = JournalWriter::write(testsupport::fiveTypeJournal(10));
  // Ten records take 400 bytes and 137 are removed. The 263 left hold six whole records and 23
  // bytes of the seventh.
  file.resize(file.size() - 40 * 3 - 17);  // three records gone and part of a fourth
  const JournalReader reader = readOrFail(file);
  EXPECT_EQ(reader.recordCount(), 6u);
  EXPECT_EQ(reader.declaredRecordCount(), 10u);
  EXPECT_TRUE(reader.cutShort());
  EXPECT_EQ(reader.value(5, 0).integer, -32768);
  EXPECT_FALSE(reader.readFailed()) << "a data area cut short is no failure to read";
  // The bound is the number of whole records, not the declared ten.
  EXPECT_THROW(reader.time(6), std::out_of_range);
}

TEST(JournalReader, BytesPastTheDeclaredDataAreIgnored) {
  std::vector<uint8_t> file = JournalWriter::write(testsupport::fiveTypeJournal(4));
  // The 100 extra bytes would make two more records of 40, so a count taken from the file's size
  // would give 6 instead of 4.
  file.insert(file.end(), 100, 0xEE);
  const JournalReader reader = readOrFail(file);
  EXPECT_EQ(reader.recordCount(), 4u);
  EXPECT_FALSE(reader.cutShort());
}

TEST(JournalReader, AJournalWithoutRecordsOrVariablesIsAJournal) {
  testsupport::WrittenJournal empty;
  const JournalReader reader = readOrFail(JournalWriter::write(empty));
  EXPECT_EQ(reader.recordCount(), 0u);
  EXPECT_EQ(reader.variableCount(), 0u);
}

// The damage moves further into the file from case to case, so that a case gets through the checks
// that come before the one it aims at.
TEST(JournalReader, RefusesWhatTheLibraryRefusesWithItsCode) {
  const std::vector<uint8_t> good = JournalWriter::write(testsupport::fiveTypeJournal(3));
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    int32_t code;
  };
  std::vector<Case> cases;
  cases.push_back({"empty", {}, ZJ_ERR_NO_HEADER});
  cases.push_back({"shorter than a header start", {good.begin(), good.begin() + 50}, ZJ_ERR_TOO_SHORT});
  std::vector<uint8_t> signature = good;
  signature[0] = 'X';
  cases.push_back({"signature", signature, ZJ_ERR_SIGNATURE});
  std::vector<uint8_t> damaged = good;
  // Byte 200 is past the 84 of the header start, so the start passes and the checksum of the whole
  // header fails.
  damaged[200] ^= 0x01;  // inside the controller block
  cases.push_back({"header checksum", damaged, ZJ_ERR_HEADER_DAMAGED});
  // 300 bytes hold the whole start but not the whole header it declares.
  cases.push_back({"header cut short", {good.begin(), good.begin() + 300}, ZJ_ERR_TRUNCATED});
  for (const Case& c : cases) {
    // Starts as ZJ_OK, so a refusal that leaves the code unset fails the comparison below: no case
    // expects ZJ_OK.
    int32_t code = ZJ_OK;
    EXPECT_FALSE(JournalReader::read(c.file, code)) << c.what;
    EXPECT_EQ(code, c.code) << c.what;
  }
}

// Whatever order the records are asked in, each reads the same, and the
// reader holds one window of them, not the journal.
TEST(JournalReader, ReadsAWindowAtATimeInAnyOrder) {
  testsupport::WrittenJournal written = testsupport::fiveTypeJournal(20000);
  // 20000 records of 100 bytes make a data area of 2,000,000 bytes, several times the 300 KiB
  // allowed below, so one window cannot cover it.
  written.recordSize = 100;
  const std::vector<uint8_t> file = JournalWriter::write(written);
  const JournalReader reader = readOrFail(file);
  std::vector<std::size_t> order;
  for (std::size_t r = 0; r < 20000; r += 7) order.push_back(r);
  // After the climb in steps of 7, these go back from record 19999 in jumps of 1009 records, about
  // 100 KB each, down to record 828. The reader must fetch again what it has already let go.
  for (std::size_t back = 0; back < 20; ++back) order.push_back(19999 - back * 1009);
  for (const std::size_t r : order) {
    ASSERT_EQ(reader.value(r, 2).integer, std::get<int64_t>(written.records[r].values[2])) << "record " << r;
    ASSERT_EQ(reader.time(r).millisecond, written.records[r].time[6]) << "record " << r;
  }
  EXPECT_LE(reader.cost().bytesHeld, 300u * 1024) << "a window, not the file's " << file.size() << " bytes";
  EXPECT_LT(reader.cost().bytesHeld, file.size());
  EXPECT_FALSE(reader.readFailed());
}

// Bytes that shrink after the journal opened (a file cut meanwhile) read as
// zeros and say so; nothing is read outside them.
TEST(JournalReader, RecordsThatCanNoLongerBeReadAreZerosAndSaySo) {
  class Shrinking final : public zarven::JournalBytes {
   public:
    explicit Shrinking(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)), size_(bytes_.size()) {}
    // Still reports the length at the opening, so the reader accepts all ten records and meets the
    // loss only when it reads them.
    uint64_t size() const override { return size_; }
    std::size_t readAt(uint64_t offset, std::span<uint8_t> into) override {
      // The bytes given must be at least 120 long, or this subtraction wraps.
      const uint64_t now = bytes_.size() - 40 * 3;  // three records gone since the opening
      // Also keeps now - offset from wrapping in the next line.
      if (offset >= now) return 0;
      // A read that crosses the new end gives the part before it and returns the shorter count, as
      // a file would.
      const auto count = static_cast<std::size_t>(std::min<uint64_t>(into.size(), now - offset));
      std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(offset), count, into.begin());
      return count;
    }

   private:
    // Must stay declared before size_: members are initialised in this order, and size_ is taken
    // from the vector once it is filled.
    std::vector<uint8_t> bytes_;
    uint64_t size_;
  };
  int32_t code = -1;
  const auto reader =
      JournalReader::open(std::make_unique<Shrinking>(JournalWriter::write(testsupport::fiveTypeJournal(10))), code);
  ASSERT_TRUE(reader);
  EXPECT_EQ(reader->recordCount(), 10u);
  // Of the ten records, 7 to 9 are gone, so 6 is the last one left. Record 9 below comes back with
  // all its parts zero.
  EXPECT_EQ(reader->value(6, 0).integer, 32767) << "the records still there read as they are";
  EXPECT_EQ(reader->time(9), RecordTime{});
  EXPECT_TRUE(reader->readFailed());
}

TEST(JournalReader, FindsTheLastRecordOfTheFileAtOrBeforeATime) {
  const JournalReader reader = readOrFail(JournalWriter::write(testsupport::fiveTypeJournal(100)));  // 2.5 s apart
  // The result counts from one, which leaves 0 free for "none". The records stand at 0, 2.5 and 5
  // s, so 5.000 s reaches the third and 4.999 s only the second.
  EXPECT_EQ(reader.lastRecordAtOrBefore({2024, 1, 1, 0, 0, 5, 0}), 3u);
  EXPECT_EQ(reader.lastRecordAtOrBefore({2024, 1, 1, 0, 0, 4, 999}), 2u);
  EXPECT_EQ(reader.lastRecordAtOrBefore({2023, 1, 1, 0, 0, 0, 0}), 0u) << "none";
  EXPECT_EQ(reader.lastRecordAtOrBefore({2025, 1, 1, 0, 0, 0, 0}), 100u);
}

TEST(RecordTimes, OnlyCalendarMomentsHaveAnInstant) {
  struct Case {
    RecordTime time;
    bool calendar;
  };
  // 29 February tells the leap year 2024 from 2023. Most of the other cases put a single part just
  // outside its range.
  const Case cases[] = {
      {{2024, 2, 29, 23, 59, 59, 999}, true},  {{2023, 2, 29, 0, 0, 0, 0}, false},
      {{2024, 13, 1, 0, 0, 0, 0}, false},      {{2024, 0, 1, 0, 0, 0, 0}, false},
      {{2024, 1, 0, 0, 0, 0, 0}, false},       {{2024, 1, 1, 24, 0, 0, 0}, false},
      {{2024, 1, 1, 0, 60, 0, 0}, false},      {{2024, 1, 1, 0, 0, 60, 0}, false},
      {{2024, 1, 1, 0, 0, 0, 1000}, false},    {{65535, 1, 1, 0, 0, 0, 0}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(zarven::isCalendarTime(c.time), c.calendar) << zarven::millisecondsSinceEpoch(c.time).value_or(-1);
    // Both functions must agree on a time: one that is no calendar moment gives no instant rather
    // than a rounded one.
    EXPECT_EQ(zarven::millisecondsSinceEpoch(c.time).has_value(), c.calendar);
  }
  EXPECT_EQ(zarven::millisecondsSinceEpoch({1970, 1, 1, 0, 0, 0, 0}), 0);
  // 1704067200000 is midnight of 1 January 2024 in UTC, so the conversion applies no time zone.
  EXPECT_EQ(zarven::millisecondsSinceEpoch({2024, 1, 1, 0, 0, 2, 500}), int64_t{1704067200000} + 2500);
}

}  // namespace
