// The library as ctlaccess meets it: the two exported functions of libzarven.so
// on headers made by the generator, whole and damaged.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "platform/cp1251.h"
#include "zarven/journal_generator.h"
#include "zarven/journal_header_info.h"
#include "zarven/tests/guarded_bytes.h"
#include "zarven/zarven.h"

namespace {

using zarven::VariableType;
using Bytes = std::vector<uint8_t>;

// Any nonzero byte would do: it makes room the library failed to write stand out from room it
// zeroed.
constexpr uint8_t kFill = 0xA5;

// The shared base description. Its two variables differ in type and width, and its Cyrillic texts
// exercise the conversion to Windows-1251.
zarven::JournalDescription boilerHouse() {
  zarven::JournalDescription d;
  d.controllerName = "Котельная №3";
  d.versionText = "ЗРВ-4.2 от 12.03.2005";
  d.firstPowerOn = {2001, 12, 19, 10, 0, 0};
  d.lastPowerOn = {2005, 3, 7, 8, 15, 42};
  d.settingsSaved = {2004, 13, 5, 23, 59, 58};  // the library passes invalid months on as they are
  // Year 65535 sets both bytes of the field and month 0 is no month, so any validation or
  // narrowing on the way to the summary would show.
  d.parametersRequested = {65535, 0, 31, 1, 2, 3};
  d.variables = {{1, VariableType::Int16, "Давление"}, {7, VariableType::Float32, "T воды"}};
  return d;
}

Bytes headerOf(const zarven::JournalDescription& description, uint32_t records) {
  // The run has no value function, so every value is 0; just the header is kept, and the records
  // matter for their count alone.
  return zarven::buildJournal(description, zarven::RecordRun{records, {2005, 3, 7, 10, 20, 30, 250}, 1500, {}}).header;
}

struct Checked {
  int32_t code;
  JournalHeaderInfo summary;
};

// Both modes of the check on exactly `bytes`, with a guard page after the
// bytes and after the summary room.
int32_t checkStart(const Bytes& bytes) {
  GuardedBytes given(bytes);
  // A null summary selects the check of the header start alone.
  return _zj_ChkHeadStart(given.data(), given.count(), nullptr);
}

Checked checkWhole(const Bytes& bytes) {
  GuardedBytes given(bytes);
  // The room is filled beforehand, so zeros found in the result must have been written by the
  // call.
  GuardedBytes room(Bytes(sizeof(JournalHeaderInfo), kFill));
  auto* summary = reinterpret_cast<JournalHeaderInfo*>(room.data());
  Checked result{_zj_ChkHeadStart(given.data(), given.count(), summary), {}};
  // The summary is copied out because the guarded room ends with this function.
  std::memcpy(&result.summary, summary, sizeof result.summary);
  return result;
}

bool allZero(const void* bytes, std::size_t size) {
  const auto* b = static_cast<const uint8_t*>(bytes);
  return std::all_of(b, b + size, [](uint8_t x) { return x == 0; });
}

// The summary is packed: gtest must get its 16-bit fields by value, never by reference.
void expectSameTime(const HeaderDateTime& actual, const HeaderDateTime& expected) {
  EXPECT_EQ(uint16_t{actual.Year}, uint16_t{expected.Year});
  EXPECT_EQ(actual.Month, expected.Month);
  EXPECT_EQ(actual.Day, expected.Day);
  EXPECT_EQ(actual.Hour, expected.Hour);
  EXPECT_EQ(actual.Minute, expected.Minute);
  EXPECT_EQ(actual.Second, expected.Second);
}

// Follows each described field through the generator and the check into the summary, then looks at
// the bytes between and after the fields.
TEST(JournalCheck, GeneratedHeaderFillsEverySummaryField) {
  const auto description = boilerHouse();
  const Bytes header = headerOf(description, 500);
  EXPECT_EQ(checkStart(header), ZJ_OK);
  const Checked checked = checkWhole(header);
  ASSERT_EQ(checked.code, ZJ_OK);
  const JournalHeaderInfo& s = checked.summary;
  // The literal is split before the 3 because a hex escape takes in every hex digit that follows,
  // and \xB93 would be one oversized character.
  EXPECT_STREQ(s.ControllerName, "\xCA\xEE\xF2\xE5\xEB\xFC\xED\xE0\xFF \xB9" "3");
  EXPECT_EQ(std::string(s.VersionText), platform::utf8ToCp1251(description.versionText));
  expectSameTime(s.FirstPowerOn, description.firstPowerOn);
  expectSameTime(s.LastPowerOn, description.lastPowerOn);
  expectSameTime(s.SettingsSaved, description.settingsSaved);
  expectSameTime(s.ParametersRequested, description.parametersRequested);
  EXPECT_EQ(uint16_t{s.RecordCount}, 500);
  // The time stamp takes 9 bytes, the Int16 2 and the Float32 4, which makes 15 because the
  // description leaves the record size at 0.
  EXPECT_EQ(uint16_t{s.RecordSize}, 9 + 2 + 4);
  EXPECT_EQ(uint16_t{s.MaxVariablesPerRecord}, 2);
  // The texts are zero-padded to their field ends; the room outside the fields is zeroed.
  const std::size_t nameLength = std::strlen(s.ControllerName);
  // Covers everything from the terminator to the field's end, so fill bytes left behind the text
  // would fail here.
  EXPECT_TRUE(allZero(s.ControllerName + nameLength, sizeof s.ControllerName - nameLength));
  EXPECT_TRUE(allZero(s.Unused, sizeof s.Unused));
  EXPECT_TRUE(allZero(s.Spare, sizeof s.Spare));
}

TEST(JournalCheck, SummaryIsReadAtTheDocumentedOffsets) {
  // 300 is 0x012C, so both bytes of the record count are nonzero and a swapped or one-byte read
  // would be caught.
  const Checked checked = checkWhole(headerOf(boilerHouse(), 300));
  ASSERT_EQ(checked.code, ZJ_OK);
  // Goes through raw bytes instead of the struct, so the offsets are pinned even if the
  // declaration and the library were changed together.
  const auto* raw = reinterpret_cast<const uint8_t*>(&checked.summary);
  EXPECT_EQ(raw[5], 0xC7);                        // 'З', first letter of the version text
  EXPECT_EQ(zarven::readU16(&raw[69]), 2001);  // first power-on year
  EXPECT_EQ(raw[83 + 2], 13);                     // settings saved, month
  EXPECT_EQ(raw[97], 0xCA);                       // 'К', first letter of the name
  EXPECT_EQ(zarven::readU16(&raw[173]), 300);   // record count
  EXPECT_EQ(zarven::readU16(&raw[175]), 15);    // record size
  EXPECT_EQ(zarven::readU16(&raw[177]), 2);     // variables
}

TEST(JournalCheck, LongTextsAreCutToFitTheirFieldsWithTheirTerminator) {
  auto description = boilerHouse();
  description.controllerName = std::string(50, 'A');
  // The name becomes 90 bytes in Windows-1251 but 130 in UTF-8. The field takes 75, which is 50 A
  // and 25 of these letters; a cut made in UTF-8 would keep 12 and split the next.
  for (int i = 0; i < 40; ++i) description.controllerName += "Ж";  // 0xC6 in Windows-1251
  description.versionText = std::string(100, 'V');
  const Checked checked = checkWhole(headerOf(description, 1));
  ASSERT_EQ(checked.code, ZJ_OK);
  EXPECT_EQ(std::string(checked.summary.ControllerName), std::string(50, 'A') + std::string(25, '\xC6'));
  EXPECT_EQ(std::string(checked.summary.VersionText), std::string(63, 'V'));
}

// buildJournal leaves a terminator in each text field, so a full field has to be written into the
// finished header by hand.
TEST(JournalCheck, HeaderTextFillingItsWholeFieldLosesItsLastByte) {
  Bytes header = headerOf(boilerHouse(), 1);
  std::memset(header.data() + zarven::layout::kControllerNameAt, 'N', zarven::layout::kControllerNameWidth);
  std::memset(header.data() + zarven::layout::kVersionTextAt, 'V', zarven::layout::kVersionTextWidth);
  // Without new checksums the check would refuse the header before the texts could be compared.
  zarven::sealHeader(header);
  const Checked checked = checkWhole(header);
  ASSERT_EQ(checked.code, ZJ_OK);
  // The field is 76 bytes wide, and the summary gives up the last one to the terminator.
  EXPECT_EQ(std::string(checked.summary.ControllerName), std::string(75, 'N'));
  EXPECT_EQ(std::string(checked.summary.VersionText), std::string(63, 'V'));
}

TEST(JournalCheck, EveryShapeOfGeneratedJournalPassesBothChecks) {
  struct Shape {
    std::size_t variables;
    uint16_t recordSize;
    uint32_t records;
  };
  // The extremes are no variables with no records, the smallest record (9 bytes, a bare time
  // stamp) at the highest count, and the largest record size. The 40 variables need 9 + 160 = 169
  // bytes, so 1000 leaves padding.
  for (const Shape shape : {Shape{0, 0, 0}, Shape{0, 9, 65535}, Shape{1, 0, 1}, Shape{40, 1000, 3},
                            Shape{5, 65535, 2}}) {
    auto description = boilerHouse();
    // Every variable gets the same number and name, so this also shows that repeated variable
    // numbers are accepted.
    description.variables.assign(shape.variables, {3, VariableType::UInt32, "Счётчик"});
    description.recordSize = shape.recordSize;
    const Bytes header = headerOf(description, shape.records);
    EXPECT_EQ(checkStart(header), ZJ_OK) << shape.variables << " variables";
    const Checked checked = checkWhole(header);
    EXPECT_EQ(checked.code, ZJ_OK) << shape.variables << " variables";
    EXPECT_EQ(uint16_t{checked.summary.RecordCount}, shape.records);
    EXPECT_EQ(uint16_t{checked.summary.MaxVariablesPerRecord}, shape.variables);
  }
}

TEST(JournalCheck, NoBytesAtAllIsAnErrorNotACrash) {
  EXPECT_EQ(_zj_ChkHeadStart(nullptr, 0, nullptr), ZJ_ERR_NO_HEADER);
  // A null pointer is refused even with a plausible length, here that of a header start.
  EXPECT_EQ(_zj_ChkHeadStart(nullptr, 84, nullptr), ZJ_ERR_NO_HEADER);
  JournalHeaderInfo summary;
  // Filling first proves that the refused call clears the summary itself.
  std::memset(&summary, kFill, sizeof summary);
  EXPECT_EQ(_zj_ChkHeadStart(nullptr, 0, &summary), ZJ_ERR_NO_HEADER);
  EXPECT_TRUE(allZero(&summary, sizeof summary));
}

// One header of every kind of damage, as the given bytes and the code each mode must give.
struct Damage {
  // Also becomes the test's name after its other characters are replaced, so the names must stay
  // distinct once that is done.
  const char* name;
  std::function<void(Bytes&)> apply;
  // The two codes differ when the damage lies beyond the start, which the start-only mode does not
  // see.
  int32_t startCode;
  int32_t wholeCode;
};

// These setters leave the checksums stale; wrap the change in sealed() when another rule is to be
// tested.
void setU16(Bytes& h, std::size_t at, uint16_t value) { zarven::writeU16(h.data() + at, value); }
void setU32(Bytes& h, std::size_t at, uint32_t value) { zarven::writeU32(h.data() + at, value); }
uint16_t getU16(const Bytes& h, std::size_t at) { return zarven::readU16(h.data() + at); }
uint32_t getU32(const Bytes& h, std::size_t at) { return zarven::readU32(h.data() + at); }

std::function<void(Bytes&)> flipByte(std::size_t at) {
  // Flipping one bit is sure to change the byte, whatever it held, and at() throws if the offset
  // is outside the header.
  return [at](Bytes& h) { h.at(at) ^= 0x01; };
}
std::function<void(Bytes&)> cutTo(std::size_t size) {
  return [size](Bytes& h) { h.resize(size); };
}
// Renews both checksums after the change, so the check has to find the fault by a rule other than
// the checksums. The change is captured by value because the returned function outlives this call.
std::function<void(Bytes&)> sealed(std::function<void(Bytes&)> change) {
  return [change](Bytes& h) {
    change(h);
    zarven::sealHeader(h);
  };
}

// The base header: 2 variables (2 + 4 bytes of values), 10 records of 15 bytes, 328 bytes long.
namespace at = zarven::layout;
// The expected codes also fix the order of the checks: a flipped version byte spoils the start
// checksum too, yet must be reported as a version error.
const Damage kDamages[] = {
    {"empty", cutTo(0), ZJ_ERR_NO_HEADER, ZJ_ERR_NO_HEADER},
    {"one byte", cutTo(1), ZJ_ERR_TOO_SHORT, ZJ_ERR_TOO_SHORT},
    {"83 bytes", cutTo(83), ZJ_ERR_TOO_SHORT, ZJ_ERR_TOO_SHORT},
    {"the header start alone", cutTo(84), ZJ_OK, ZJ_ERR_TRUNCATED},
    {"one byte short of the declared length", cutTo(327), ZJ_OK, ZJ_ERR_TRUNCATED},
    {"bytes after the header", [](Bytes& h) { h.resize(h.size() + 100, 0xEE); }, ZJ_OK, ZJ_OK},
    {"signature", flipByte(at::kSignatureAt + 3), ZJ_ERR_SIGNATURE, ZJ_ERR_SIGNATURE},
    {"signature's last byte", [](Bytes& h) { h[at::kSignatureAt + 7] = 0; }, ZJ_ERR_SIGNATURE,
     ZJ_ERR_SIGNATURE},
    {"version", flipByte(at::kVersionAt), ZJ_ERR_VERSION, ZJ_ERR_VERSION},
    {"version 2 with sound checksums", sealed([](Bytes& h) { setU16(h, at::kVersionAt, 2); }), ZJ_ERR_VERSION,
     ZJ_ERR_VERSION},
    {"start checksum", flipByte(at::kStartChecksumAt + 2), ZJ_ERR_START_DAMAGED, ZJ_ERR_START_DAMAGED},
    {"reserved byte of the start", flipByte(40), ZJ_ERR_START_DAMAGED, ZJ_ERR_START_DAMAGED},
    {"variable count", flipByte(at::kVariableCountAt), ZJ_ERR_START_DAMAGED, ZJ_ERR_START_DAMAGED},
    {"header length", flipByte(at::kHeaderLengthAt + 1), ZJ_ERR_START_DAMAGED, ZJ_ERR_START_DAMAGED},
    {"data length", flipByte(at::kDataLengthAt), ZJ_ERR_START_DAMAGED, ZJ_ERR_START_DAMAGED},
    {"record size", flipByte(at::kRecordSizeAt), ZJ_ERR_START_DAMAGED, ZJ_ERR_START_DAMAGED},
    {"record count", flipByte(at::kRecordCountAt), ZJ_ERR_START_DAMAGED, ZJ_ERR_START_DAMAGED},
    {"header length one more, sealed",
     sealed([](Bytes& h) { setU32(h, at::kHeaderLengthAt, getU32(h, at::kHeaderLengthAt) + 1); }), ZJ_ERR_SIZES,
     ZJ_ERR_SIZES},
    {"header length 0xFFFFFFFF, sealed", sealed([](Bytes& h) { setU32(h, at::kHeaderLengthAt, 0xFFFFFFFF); }),
     ZJ_ERR_SIZES, ZJ_ERR_SIZES},
    {"data length one more, sealed",
     sealed([](Bytes& h) { setU32(h, at::kDataLengthAt, getU32(h, at::kDataLengthAt) + 1); }), ZJ_ERR_SIZES,
     ZJ_ERR_SIZES},
    {"record count one more, sealed",
     sealed([](Bytes& h) { setU16(h, at::kRecordCountAt, getU16(h, at::kRecordCountAt) + 1); }), ZJ_ERR_SIZES,
     ZJ_ERR_SIZES},
    {"largest record size and count, sealed", sealed([](Bytes& h) {
       // Both fields at their maximum still give a consistent header, and the check is handed no
       // data area, so such a journal passes without its 4 GB.
       setU16(h, at::kRecordSizeAt, 65535);
       setU16(h, at::kRecordCountAt, 65535);
       // The product 4294836225 fits 32 unsigned bits but would overflow int, hence the suffixes.
       setU32(h, at::kDataLengthAt, 65535u * 65535u);
     }),
     ZJ_OK, ZJ_OK},
    {"record size below the time stamp, sealed", sealed([](Bytes& h) {
       setU16(h, at::kRecordSizeAt, 8);
       // The data length is kept equal to size times count, so the size being under the 9-byte
       // time stamp is the one thing left to object to.
       setU32(h, at::kDataLengthAt, 8 * 10);
     }),
     ZJ_ERR_SIZES, ZJ_ERR_SIZES},
    {"record size below the values, sealed", sealed([](Bytes& h) {
       // 14 bytes hold the time stamp but not the 15 that the values bring it to. The start says
       // nothing of the variable types, so the whole check alone can tell.
       setU16(h, at::kRecordSizeAt, 14);
       setU32(h, at::kDataLengthAt, 14 * 10);
     }),
     ZJ_OK, ZJ_ERR_SIZES},
    {"one variable more than given, sealed", sealed([](Bytes& h) {
       setU16(h, at::kVariableCountAt, 3);
       // Three variables need 256 + 3 × 36 = 364 bytes while 328 are given: the start is
       // consistent in itself, and the whole header is too short.
       setU32(h, at::kHeaderLengthAt, static_cast<uint32_t>(at::headerLength(3)));
     }),
     ZJ_OK, ZJ_ERR_TRUNCATED},
    {"65535 variables declared, sealed", sealed([](Bytes& h) {
       setU16(h, at::kVariableCountAt, 65535);
       // The declared length becomes 256 + 36 × 65535 = 2359516, so a check that trusted it would
       // read far past the guard page.
       setU32(h, at::kHeaderLengthAt, static_cast<uint32_t>(at::headerLength(65535)));
     }),
     ZJ_OK, ZJ_ERR_TRUNCATED},
    {"version text", flipByte(at::kVersionTextAt + 3), ZJ_OK, ZJ_ERR_HEADER_DAMAGED},
    {"controller name", flipByte(at::kControllerNameAt + 75), ZJ_OK, ZJ_ERR_HEADER_DAMAGED},
    {"first power-on", flipByte(at::kFirstPowerOnAt), ZJ_OK, ZJ_ERR_HEADER_DAMAGED},
    {"parameters requested", flipByte(at::kParametersRequestedAt + 6), ZJ_OK, ZJ_ERR_HEADER_DAMAGED},
    {"variable number", flipByte(at::kDescriptorsAt + at::kDescriptorNumberAt), ZJ_OK, ZJ_ERR_HEADER_DAMAGED},
    {"variable name", flipByte(at::kDescriptorsAt + at::kDescriptorSize + at::kDescriptorNameAt), ZJ_OK,
     ZJ_ERR_HEADER_DAMAGED},
    {"header checksum", flipByte(327), ZJ_OK, ZJ_ERR_HEADER_DAMAGED},
    {"variable type 0, sealed", sealed([](Bytes& h) { h[at::kDescriptorsAt + at::kDescriptorTypeAt] = 0; }), ZJ_OK,
     ZJ_ERR_VARIABLE_TYPE},
    {"variable type 6, sealed",
     sealed([](Bytes& h) { h[at::kDescriptorsAt + at::kDescriptorSize + at::kDescriptorTypeAt] = 6; }), ZJ_OK,
     ZJ_ERR_VARIABLE_TYPE},
};

// Each row of the table runs as a test of its own, so one failing kind of damage does not hide the
// others.
class DamagedHeader : public testing::TestWithParam<Damage> {};

TEST_P(DamagedHeader, GivesItsCodeAndATextInBothModes) {
  const Damage& damage = GetParam();
  Bytes header = headerOf(boilerHouse(), 10);
  // 256 bytes and two 36-byte descriptors. The table's cut to 327 and its flip of byte 327 depend
  // on this length.
  ASSERT_EQ(header.size(), 328u);
  damage.apply(header);

  EXPECT_EQ(checkStart(header), damage.startCode);
  const Checked checked = checkWhole(header);
  EXPECT_EQ(checked.code, damage.wholeCode);
  if (checked.code != ZJ_OK) {
    // A refused header must leave no partly filled summary, even when the fault is found late.
    EXPECT_TRUE(allZero(&checked.summary, sizeof checked.summary));
  }
  for (const int32_t code : {damage.startCode, damage.wholeCode}) {
    const std::string text = _zj_Err2str(code);
    EXPECT_FALSE(text.empty());
    // -1 is not a code of the library, so its text is the one for unknown codes; a real code
    // giving the same text has none of its own.
    EXPECT_NE(text, _zj_Err2str(-1)) << "code " << code << " needs a text of its own";
  }
}

INSTANTIATE_TEST_SUITE_P(EachField, DamagedHeader, testing::ValuesIn(kDamages),
                         [](const testing::TestParamInfo<Damage>& param) {
                           std::string name = param.param.name;
                           for (char& c : name) {
                             // gtest test names may hold letters, digits and underscores, so "83
                             // bytes" becomes 83_bytes. The cast is needed because isalnum is
                             // undefined for negative char values.
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

TEST(JournalErrorText, EveryCodeHasItsOwnRussianText) {
  std::set<std::string> texts;
  // Walks the codes as one unbroken range, so a code added at the end has to become the new upper
  // bound here and in the count below.
  for (int32_t code = ZJ_OK; code <= ZJ_ERR_VARIABLE_TYPE; ++code) {
    const char* text = _zj_Err2str(code);
    ASSERT_NE(text, nullptr);
    EXPECT_GT(std::strlen(text), 10u) << code;
    // Comparing two char pointers with EXPECT_EQ compares addresses, not characters: a second call
    // must return the very same storage.
    EXPECT_EQ(_zj_Err2str(code), text) << "texts live in static storage";
    texts.insert(text);
  }
  // The set drops repeats, so two codes sharing a text would make it smaller than the number of
  // codes.
  EXPECT_EQ(texts.size(), static_cast<std::size_t>(ZJ_ERR_VARIABLE_TYPE + 1));
  // The library returns Windows-1251, so the text is converted before it is compared with this
  // UTF-8 source.
  EXPECT_EQ(platform::cp1251ToUtf8(_zj_Err2str(ZJ_ERR_SIGNATURE)),
            "Это не журнал контроллера: неверная сигнатура заголовка");
}

TEST(JournalErrorText, UnknownCodesShareOneText) {
  // The first number past the last code is the likeliest to slip through a bound that is off by
  // one.
  const std::string unknown = platform::cp1251ToUtf8(_zj_Err2str(ZJ_ERR_VARIABLE_TYPE + 1));
  EXPECT_EQ(unknown, "Неизвестный код ошибки журнала");
  // Negative numbers and both ends of the range would reach outside a table of texts if the code
  // were used as an index unchecked.
  for (const int32_t code : {-1, -51, 1000, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()}) {
    EXPECT_EQ(platform::cp1251ToUtf8(_zj_Err2str(code)), unknown) << code;
  }
}

}  // namespace
