/*
 * Hands request payloads to a controller inside the test process and compares the payloads it
 * gives back, with no line and no framing in between. withJournal() makes the content a controller
 * serves, a flash area and a journal, and the tests vary it before they build the controller.
 * Calls to the controller and its clock carry the moment they are taken to happen at, so the clock
 * tests reach later times by arithmetic instead of waiting. The hex strings are payloads byte by
 * byte, with numbers low byte first. The clock and the power readings are also tested on their
 * own, without a controller.
 */
#include "emulator/controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <span>

#include "wire/bytes.h"
#include "wire/objects.h"
#include "wire/payloads.h"
#include "wire/tests/golden_test_support.h"
#include "zarven/journal_generator.h"

namespace {

using ctlemu::Controller;
using ctlemu::ControllerContent;
using std::chrono::system_clock;
using wire::Bytes;
using wire::ErrorCode;
using wire_test::bytes;

// 33 is 0x21, the byte that the hex requests below begin with.
constexpr std::uint8_t kNet = 33;

// The flash is 0x1000 bytes from a fixed seed, and the error cases that read past the end count on
// that size. The layout is read from the same header that is served, so the two cannot disagree.
ControllerContent withJournal(const zarven::Journal& journal) {
  ControllerContent content;
  content.flash = ctlemu::generatedFlash(0x1000, 7);
  content.journal = journal;
  content.journalLayout = zarven::readJournalLayout(journal.header);
  content.powerEpoch = system_clock::now();
  return content;
}

// Sixty records two seconds apart; record 57 is stamped 19.12.2001 09:59:58.120.
zarven::Journal searchJournal() {
  zarven::JournalDescription description;
  description.variables = {{1, zarven::VariableType::Int16, "P"}};
  zarven::RecordRun run;
  run.count = 60;
  // Records count from 1, so record n is stamped (n - 1) * 2 s after the start: record 57 comes
  // 112 s after 09:58:06.120, at 09:59:58.120.
  run.start = {2001, 12, 19, 9, 58, 6, 120};
  run.stepMs = 2000;
  return zarven::buildJournal(description, run);
}

Bytes golden(std::string_view name) {
  for (const auto& frame : wire::kGoldenFrames) {
    if (frame.name == name) return bytes(frame.payload);
  }
  // ADD_FAILURE marks the test as failed but lets it run on, so a mistyped name is reported here
  // and the caller gets an empty payload.
  ADD_FAILURE() << "no golden frame " << name;
  return {};
}

// The controller gives exactly the golden answers for contents that match them.
TEST(Controller, GivesTheGoldenAnswers) {
  zarven::Journal raw;
  // The header is mere filling. The data ends with the bytes 0 to 15 from offset 0x12345 on, an
  // offset that does not fit in 16 bits.
  raw.header.assign(3100, 0x55);
  raw.data.assign(0x12345 + 16, 0);
  for (std::uint8_t i = 0; i < 16; ++i) raw.data[0x12345 + i] = i;
  ControllerContent rawContent = withJournal(raw);
  Controller controller(kNet, rawContent);
  // One moment serves all the calls, so no time passes between the object write and the read after
  // it. Their order counts as well, since a write may change what a later read gives.
  const auto now = system_clock::now();
  EXPECT_EQ(controller.answer(golden("area-size-request"), now), golden("area-size-answer"));
  EXPECT_EQ(controller.answer(golden("area-portion-request"), now), golden("area-portion-answer"));
  EXPECT_EQ(controller.answer(golden("error-request"), now), golden("error-answer"));
  EXPECT_EQ(controller.answer(golden("object-write-request"), now), golden("object-write-answer"));
  EXPECT_EQ(controller.answer(golden("object-read-request"), now), golden("object-read-answer"));

  // A search needs records with time stamps, which the filling above does not have, hence a second
  // controller.
  const ControllerContent searchContent = withJournal(searchJournal());
  Controller searching(kNet, searchContent);
  EXPECT_EQ(searching.answer(golden("record-search-request"), now), golden("record-search-answer"));
}

// `request` is a payload in hex without its frame. `what` also becomes part of the test's name, so
// it has to stay unique once its blanks and signs are replaced.
struct ErrorCase {
  const char* what;
  const char* request;
  ErrorCode error;
};

class ControllerError : public ::testing::TestWithParam<ErrorCase> {};

// An error answer repeats the request's network number and its function code with the error flag
// added, so a program can tell which request failed. Each case gets a fresh controller, so no case
// sees what another wrote.
TEST_P(ControllerError, AnswersWithItsCode) {
  const ControllerContent content = withJournal(ctlemu::generatedJournal(10, 0));
  Controller controller(kNet, content);
  const Bytes request = bytes(GetParam().request);
  const Bytes answer = controller.answer(request, system_clock::now());
  // This is an ASSERT because the lines below index into the answer.
  ASSERT_EQ(answer.size(), wire::kErrorAnswerSize) << wire::toHex(answer);
  EXPECT_EQ(answer[wire::kNetworkOffset], kNet);
  EXPECT_EQ(answer[wire::kFunctionOffset], request[wire::kFunctionOffset] | wire::kErrorFlag);
  EXPECT_EQ(wire::errorOf(answer), GetParam().error);
}

// Several cases sit right at a limit. With 0x1000 bytes of flash, 2 bytes from offset 0x0FFF end
// one byte too far; 1 byte from 0xFFFFFFFF would wrap to 0 in a 32-bit sum and must still be
// refused. "21 00" is both too short and of an unknown function, and the function is judged first.
// 0x0C02 names an object, so asking for its size as an area fails. In the clock writes the bytes
// are second, minute, hour, day, month, year and weekday: 1F 02 is 31 February, and 34 08 is the
// year 2100.
INSTANTIATE_TEST_SUITE_P(
    Cases, ControllerError,
    ::testing::Values(
        ErrorCase{"unknown function", "21 09 00 0B", ErrorCode::UnknownFunction},
        ErrorCase{"unknown function before bad length", "21 00", ErrorCode::UnknownFunction},
        ErrorCase{"size request too short", "21 01 00", ErrorCode::BadLength},
        ErrorCase{"size request too long", "21 01 00 0B 00", ErrorCode::BadLength},
        ErrorCase{"size of an unknown area", "21 01 34 12", ErrorCode::UnknownAreaOrObject},
        ErrorCase{"size of an object", "21 01 02 0C", ErrorCode::UnknownAreaOrObject},
        ErrorCase{"portion of an unknown area", "21 03 02 0C 08 00 00 00 00 00", ErrorCode::UnknownAreaOrObject},
        ErrorCase{"portion larger than an answer holds", "21 03 00 09 26 04 00 00 00 00", ErrorCode::BadLength},
        ErrorCase{"portion past the end", "21 03 00 09 02 00 FF 0F 00 00", ErrorCode::BadOffset},
        ErrorCase{"portion far past the end", "21 03 00 09 01 00 FF FF FF FF", ErrorCode::BadOffset},
        ErrorCase{"portion request cut short", "21 03 00 09 01 00 00 00 00", ErrorCode::BadLength},
        ErrorCase{"object read cut short", "21 02 02 0C 08", ErrorCode::BadLength},
        ErrorCase{"clock read with a wrong length", "21 02 02 0C 07 00", ErrorCode::BadLength},
        ErrorCase{"clock read with parameters", "21 02 02 0C 08 00 01 02 03 04 05 06 07 08", ErrorCode::BadLength},
        ErrorCase{"handler version with a wrong length", "21 02 03 0B 09 00", ErrorCode::BadLength},
        ErrorCase{"power with a wrong length", "21 02 04 0C 0B 00", ErrorCode::BadLength},
        ErrorCase{"search without its key", "21 02 FF 0A 0B 00", ErrorCode::BadLength},
        ErrorCase{"search with a key one byte short", "21 02 FF 0A 0B 00 00 00 D1 07 0C 13 0A 00 00 00",
                  ErrorCode::BadLength},
        ErrorCase{"variables past the answer's room", "21 02 00 01 2A 04", ErrorCode::BadLength},
        ErrorCase{"write with fewer bytes than counted", "21 04 02 0C 08 00 07 05 09 13 0C D1 07",
                  ErrorCode::BadLength},
        ErrorCase{"clock written with 7 bytes", "21 04 02 0C 07 00 07 05 09 13 0C D1 07", ErrorCode::BadLength},
        ErrorCase{"clock set to 31 February", "21 04 02 0C 08 00 00 00 0C 1F 02 E8 07 00", ErrorCode::WriteRefused},
        ErrorCase{"clock set to hour 24", "21 04 02 0C 08 00 00 00 18 01 01 E8 07 00", ErrorCode::WriteRefused},
        ErrorCase{"clock set to the year 2100", "21 04 02 0C 08 00 00 00 0C 01 01 34 08 00", ErrorCode::WriteRefused},
        ErrorCase{"power written", "21 04 04 0C 04 00 00 00 00 00", ErrorCode::WriteRefused},
        ErrorCase{"variable written", "21 04 00 01 04 00 00 00 00 00", ErrorCode::WriteRefused}),
    [](const ::testing::TestParamInfo<ErrorCase>& param) {
      std::string name = param.param.what;
      for (char& c : name) {
        // GoogleTest takes only letters, digits and underscores in these names: "clock set to hour
        // 24" becomes clock_set_to_hour_24. The cast is needed because isalnum is undefined for
        // negative values.
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      }
      return name;
    });

// The request is a well-formed read of 8 bytes of object 0x0B03. With the object switched off the
// number itself is unknown; with it on, a wrong length gives BadLength instead, as in the cases
// above.
TEST(Controller, WithoutHandlerVersionDoesNotKnowTheObject) {
  ControllerContent content = withJournal(ctlemu::generatedJournal(10, 0));
  content.handlerVersion = false;
  Controller controller(kNet, content);
  EXPECT_EQ(wire::errorOf(controller.answer(bytes("21 02 03 0B 08 00"), system_clock::now())),
            ErrorCode::UnknownAreaOrObject);
}

TEST(Controller, ServesAPortionEndingAtTheAreaEnd) {
  const ControllerContent content = withJournal(ctlemu::generatedJournal(10, 0));
  Controller controller(kNet, content);
  const auto size = static_cast<std::uint32_t>(content.flash.size());
  const Bytes request = wire::portionRequest(kNet, wire::AreaFlashSystem, 16, size - 16);
  const Bytes answer = controller.answer(request, system_clock::now());
  ASSERT_EQ(wire::checkAnswer(request, answer), wire::AnswerFault::None) << wire::toHex(answer);
  EXPECT_TRUE(std::ranges::equal(wire::answerPortionData(answer), std::span(content.flash).last(16)));

  // A portion of no bytes may start exactly at the area's end: it gets an empty portion as its
  // answer, not BadOffset.
  const Bytes empty = wire::portionRequest(kNet, wire::AreaFlashSystem, 0, size);
  EXPECT_EQ(controller.answer(empty, system_clock::now()), wire::portionAnswer(empty, {}));
}

TEST(Controller, ReadsVariablesAsARunPastObject65535) {
  const ControllerContent content = withJournal(ctlemu::generatedJournal(10, 0));
  Controller controller(kNet, content);
  // Asks for 11 bytes from object 0xFFFE, which is 65534. Variables are 4-byte floats, so that is
  // two whole ones and three bytes of a third.
  const Bytes request = bytes("21 02 FE FF 0B 00");
  const Bytes answer = controller.answer(request, system_clock::now());
  ASSERT_EQ(wire::checkAnswer(request, answer), wire::AnswerFault::None) << wire::toHex(answer);
  // Variables 65534, 65535 and 65536, the last one cut to three bytes.
  Bytes expected;
  // The counter is 32 bits wide because the run goes on to 65536, where a 16-bit one would wrap to
  // 0. Each variable's value is its number plus 0.5, which a float holds exactly even at 65536.5.
  for (std::uint32_t number = 65534; number <= 65536; ++number) {
    wire::appendFloat(expected, static_cast<float>(number) + 0.5f);
  }
  expected.resize(11);
  EXPECT_TRUE(std::ranges::equal(wire::answerObjectData(answer), expected)) << wire::toHex(answer);
}

// Takes the fields in the order they have on the wire, seconds first. The casts narrow without a
// check, so the caller keeps each value within its field.
wire::ControllerDateTime dateTime(int second, int minute, int hour, int day, int month, int year, int weekday) {
  wire::ControllerDateTime value;
  value.second = static_cast<std::uint8_t>(second);
  value.minute = static_cast<std::uint8_t>(minute);
  value.hour = static_cast<std::uint8_t>(hour);
  value.day = static_cast<std::uint8_t>(day);
  value.month = static_cast<std::uint8_t>(month);
  value.year = static_cast<std::uint16_t>(year);
  value.weekday = static_cast<std::uint8_t>(weekday);
  return value;
}

// The clock's fields for a moment of the PC's local time.
wire::ControllerDateTime localFields(system_clock::time_point moment) {
  const std::time_t t = system_clock::to_time_t(moment);
  std::tm local{};
  localtime_r(&t, &local);
  // tm counts months from 0 and years from 1900, while the clock holds both as written. The
  // weekday needs no change: both count from Sunday as 0.
  return dateTime(local.tm_sec, local.tm_min, local.tm_hour, local.tm_mday, local.tm_mon + 1, local.tm_year + 1900,
                  local.tm_wday);
}

TEST(ControllerClock, RunsFromThePcsLocalTime) {
  ctlemu::ControllerClock clock;
  const auto now = system_clock::now();
  // Both sides are made from the same moment, so they have to match exactly, without a tolerance.
  EXPECT_EQ(clock.read(now), localFields(now));
}

// set() is told when it happens and read() counts on from there, here across the ends of a minute,
// an hour, a day and a year at once.
TEST(ControllerClock, RunsOnFromTheLastSetAndComputesTheWeekday) {
  ctlemu::ControllerClock clock;
  const auto then = system_clock::now();
  // 31.12.2023 23:59:50, a Sunday; the weekday given is wrong on purpose.
  ASSERT_TRUE(clock.set(dateTime(50, 59, 23, 31, 12, 2023, 6), then));
  // 15 s later it is Monday, 1 January 2024.
  EXPECT_EQ(clock.read(then + std::chrono::seconds(15)), dateTime(5, 0, 0, 1, 1, 2024, 1));
}

// The clock's reading in seconds since its set at `then` to 01.01.2024 00:00:00.
long long secondsShown(const ctlemu::ControllerClock& clock, system_clock::time_point at) {
  const wire::ControllerDateTime shown = clock.read(at);
  // Month and year are left out, so this holds only while the clock shows January 2024. A reading
  // of 00:16:50 on the 1st gives 16 * 60 + 50 = 1010.
  return ((shown.day - 1) * 24LL + shown.hour) * 3600 + shown.minute * 60LL + shown.second;
}

TEST(ControllerClock, StartsOffByAFractionalOffset) {
  const auto start = system_clock::now();
  const ctlemu::ControllerClock ahead({std::chrono::duration<double>(2.5), 0}, start);
  const ctlemu::ControllerClock behind({std::chrono::duration<double>(-0.3), 0}, start);
  // Its second changes 2.5 s (or -0.3 s) away from the PC's: find one PC
  // second boundary and look on either side of where the clock's falls.
  const auto boundary = std::chrono::ceil<std::chrono::seconds>(start) + std::chrono::seconds(1);
  using std::chrono::milliseconds;
  // 510 ms before the boundary the clock shows 2.5 s more, 1.99 s after it, so still its first
  // second; 20 ms later it is at 2.01 s. The boundary lies at least a second after `start`, so no
  // reading falls before the clock began.
  EXPECT_EQ(ahead.read(boundary - milliseconds(510)), localFields(boundary + std::chrono::seconds(1)));
  EXPECT_EQ(ahead.read(boundary - milliseconds(490)), localFields(boundary + std::chrono::seconds(2)));
  // The same for the clock that is behind: 290 ms less 300 ms is just before the boundary, 310 ms
  // less 300 ms just after it.
  EXPECT_EQ(behind.read(boundary + milliseconds(290)), localFields(boundary - std::chrono::seconds(1)));
  EXPECT_EQ(behind.read(boundary + milliseconds(310)), localFields(boundary));
}

TEST(ControllerClock, RunsFastByItsRateFromEachSet) {
  const auto then = system_clock::now();
  ctlemu::ControllerClock clock({{}, 0.01}, then);
  ASSERT_TRUE(clock.set(dateTime(0, 0, 0, 1, 1, 2024, 1), then));
  // 1 % fast: 1000 s of the PC's show 1010 s, its 1011th second begins
  // after 1000.99 s, and a second set starts afresh.
  using std::chrono::milliseconds;
  // At 1.01 times the speed, 1000.010 s give 1010.01 s, 1000.980 s give 1010.99 s and 1001.000 s
  // give 1011.01 s.
  EXPECT_EQ(secondsShown(clock, then + milliseconds(1000010)), 1010);
  EXPECT_EQ(secondsShown(clock, then + milliseconds(1000980)), 1010);
  EXPECT_EQ(secondsShown(clock, then + milliseconds(1001000)), 1011);
  ASSERT_TRUE(clock.set(dateTime(0, 0, 0, 1, 1, 2024, 1), then + std::chrono::seconds(2000)));
  // 100.5 s after the second set the clock shows 101.5 s. If the drift since the first set were
  // kept, it would be 20 s more.
  EXPECT_EQ(secondsShown(clock, then + milliseconds(2100500)), 101);
}

class RecordSearch : public ::testing::Test {
 protected:
  // Sends the time with record number 0 and returns the found key's bytes: the record's number,
  // then a time. They are copied out because `found` only views the local answer.
  Bytes search(const zarven::RecordTime& time) {
    const wire::RecordSearchKey key{0, time.year, time.month, time.day, time.hour, time.minute, time.second,
                                    time.millisecond};
    const Bytes request =
        wire::objectReadRequest(kNet, wire::ObjRecordSearch, wire::RecordSearchKey::Size, key.toBytes());
    const Bytes answer = controller_.answer(request, system_clock::now());
    EXPECT_EQ(wire::checkAnswer(request, answer), wire::AnswerFault::None) << wire::toHex(answer);
    const auto found = wire::answerObjectData(answer);
    return Bytes(found.begin(), found.end());
  }

  // Has to stand before controller_, which is built from it: members are initialised in the order
  // of their declaration.
  ControllerContent content_ = withJournal(searchJournal());
  Controller controller_{kNet, content_};
};

// The answer carries the found record's own stamp, not the time asked for: 09:58:07.000 gives
// record 1 with 09:58:06.120. A key equal to a stamp finds that very record, as 09:58:08.120 finds
// record 2.
TEST_F(RecordSearch, FindsTheRecordAtOrBeforeTheKey) {
  EXPECT_EQ(search({2001, 12, 19, 9, 58, 6, 120}), bytes("01 00 D1 07 0C 13 09 3A 06 78 00"));
  EXPECT_EQ(search({2001, 12, 19, 9, 58, 7, 0}), bytes("01 00 D1 07 0C 13 09 3A 06 78 00"));
  EXPECT_EQ(search({2001, 12, 19, 9, 58, 8, 120}), bytes("02 00 D1 07 0C 13 09 3A 08 78 00"));
}

// One millisecond before the first record there is nothing to find: the number is 0 and the time
// asked for comes back unchanged, its 119 ms as 77 00.
TEST_F(RecordSearch, AnswersZeroBeforeTheFirstRecord) {
  EXPECT_EQ(search({2001, 12, 19, 9, 58, 6, 119}), bytes("00 00 D1 07 0C 13 09 3A 06 77 00"));
}

TEST_F(RecordSearch, FindsTheLastRecordWithTheLargestYear) {
  // Record 60: 09:58:06.120 + 118 s = 10:00:04.120.
  EXPECT_EQ(search({65535, 12, 31, 23, 59, 59, 999}), bytes("3C 00 D1 07 0C 13 0A 00 04 78 00"));
}

TEST(RecordSearchWithoutJournal, FindsNothing) {
  const ControllerContent empty = withJournal(ctlemu::generatedJournal(0, 0));
  Controller controller(kNet, empty);
  // The key is the latest one possible, 31.12.65535 23:59:59.999, so it would find any record
  // there was.
  const Bytes request = bytes("21 02 FF 0A 0B 00 00 00 FF FF 0C 1F 17 3B 3B E7 03");
  const Bytes answer = controller.answer(request, system_clock::now());
  ASSERT_EQ(wire::checkAnswer(request, answer), wire::AnswerFault::None) << wire::toHex(answer);
  const auto found = wire::answerObjectData(answer).first<wire::RecordSearchKey::Size>();
  EXPECT_EQ(wire::RecordSearchKey::fromBytes(found).record, 0);
}

TEST(PowerReadings, FixedOnesAreAnsweredAsTheyAre) {
  ControllerContent content = withJournal(ctlemu::generatedJournal(0, 0));
  // These values are exact as floats, so the answer can be compared byte by byte: 230.5 is 00 80
  // 66 43.
  content.fixedPower = {230.5f, 50.0f, 35.25f};
  Controller controller(kNet, content);
  EXPECT_EQ(controller.answer(bytes("21 02 04 0C 0C 00"), system_clock::now()),
            bytes("21 02 04 0C 0C 00 00 80 66 43 00 00 48 42 00 00 0D 42"));
}

TEST(PowerReadings, StayNearTheirNominalValues) {
  for (int second = 0; second < 600; second += 7) {
    const auto power = ctlemu::powerReadings(std::chrono::seconds(second));
    // The small addition to each bound leaves room for float rounding.
    EXPECT_NEAR(power.voltage, 230.0, 1.5 + 1e-3);
    EXPECT_NEAR(power.frequency, 50.0, 0.04 + 1e-4);
    EXPECT_NEAR(power.temperature, 36.5, 0.8 + 1e-3);
  }
  // Readings that never changed would pass the loop above, so two moments have to differ.
  EXPECT_NE(ctlemu::powerReadings(std::chrono::seconds(0)).voltage,
            ctlemu::powerReadings(std::chrono::seconds(9)).voltage);
}

}  // namespace
