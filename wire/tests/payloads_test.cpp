/*
 * Checks how request and answer payloads are built, matched and read. Builders are compared with
 * the golden payloads, and checkAnswer is given both good pairs and a table of bad ones, each with
 * the fault it must report. The accessors read fields only after checkAnswer has passed the
 * answer, which is the order callers need as well. The last tests fix the byte layout of single
 * objects.
 */
#include "wire/payloads.h"

#include <gtest/gtest.h>

#include <string_view>

#include "wire/objects.h"
#include "wire/tests/golden_test_support.h"

namespace {

using wire::AnswerFault;
using wire_test::bytes;
using wire_test::Bytes;

Bytes golden(std::string_view name) {
  for (const auto& frame : wire::kGoldenFrames) {
    if (frame.name == name) return bytes(frame.payload);
  }
  // ADD_FAILURE marks the test as failed without leaving it, which lets this function return a
  // value and be used inside expressions. The empty payload then goes on into the comparison.
  ADD_FAILURE() << "no golden frame " << name;
  return {};
}

TEST(RequestBuilding, GivesTheDocumentsRequests) {
  const auto key = wire::RecordSearchKey{0, 2001, 12, 19, 10, 0, 0, 0}.toBytes();
  const auto clock = wire::ControllerDateTime{7, 5, 9, 19, 12, 2001, 3}.toBytes();
  EXPECT_EQ(wire::areaSizeRequest(0x21, wire::AreaJournalHeader), golden("area-size-request"));
  EXPECT_EQ(wire::objectReadRequest(0x21, wire::ObjDateTime, 8), golden("object-read-request"));
  EXPECT_EQ(wire::objectReadRequest(0x21, wire::ObjRecordSearch, 11, key), golden("record-search-request"));
  // The offset 0x12345 does not fit in 16 bits, so a builder that wrote only two of the four
  // offset bytes would be found out.
  EXPECT_EQ(wire::portionRequest(0x21, wire::AreaJournalData, 16, 0x12345), golden("area-portion-request"));
  EXPECT_EQ(wire::objectWriteRequest(0x21, wire::ObjDateTime, clock), golden("object-write-request"));
}

TEST(RequestBuilding, CarriesNoMoreDataThanAPayloadHolds) {
  const Bytes data(2000, 0x5A);
  const Bytes write = wire::objectWriteRequest(1, 0x0100, data);
  EXPECT_EQ(write.size(), wire::kMaxPayload);
  // Of the 2000 bytes 1065 fit behind the six-byte head, which makes 1071. The count field must
  // name the shortened length, or the payload would contradict itself.
  EXPECT_EQ(wire::get16(write, wire::kCountOffset), wire::kMaxObjectData);
  // The same limit holds for the parameters of a read request.
  EXPECT_EQ(wire::objectReadRequest(1, 0x0100, 2000, data).size(), wire::kMaxPayload);
}

TEST(AnswerBuilding, GivesTheDocumentsAnswers) {
  const auto clock = wire::ControllerDateTime{7, 5, 9, 19, 12, 2001, 3}.toBytes();
  const Bytes portion = bytes("00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F");
  EXPECT_EQ(wire::areaSizeAnswer(golden("area-size-request"), 3100), golden("area-size-answer"));
  EXPECT_EQ(wire::objectReadAnswer(golden("object-read-request"), clock), golden("object-read-answer"));
  EXPECT_EQ(wire::portionAnswer(golden("area-portion-request"), portion), golden("area-portion-answer"));
  EXPECT_EQ(wire::objectWriteAnswer(golden("object-write-request")), golden("object-write-answer"));
  EXPECT_EQ(wire::errorAnswer(golden("error-request"), wire::ErrorCode::UnknownAreaOrObject), golden("error-answer"));
}

TEST(AnswerCheck, PassesEveryDocumentedAnswerAndReadsItsFields) {
  const Bytes sizeAnswer = golden("area-size-answer");
  // An assertion, not an expectation: the reads that follow rely on the length having been
  // checked. Further down, first<8>() on a shorter span would be undefined behaviour.
  ASSERT_EQ(wire::checkAnswer(golden("area-size-request"), sizeAnswer), AnswerFault::None);
  EXPECT_EQ(wire::answerAreaSize(sizeAnswer), 3100u);

  const Bytes clockAnswer = golden("object-read-answer");
  ASSERT_EQ(wire::checkAnswer(golden("object-read-request"), clockAnswer), AnswerFault::None);
  const auto clock = wire::ControllerDateTime::fromBytes(wire::answerObjectData(clockAnswer).first<8>());
  EXPECT_EQ(clock, (wire::ControllerDateTime{7, 5, 9, 19, 12, 2001, 3}));

  const Bytes searchAnswer = golden("record-search-answer");
  ASSERT_EQ(wire::checkAnswer(golden("record-search-request"), searchAnswer), AnswerFault::None);
  const auto found = wire::RecordSearchKey::fromBytes(wire::answerObjectData(searchAnswer).first<11>());
  EXPECT_EQ(found, (wire::RecordSearchKey{57, 2001, 12, 19, 9, 59, 58, 120}));

  const Bytes portionAnswer = golden("area-portion-answer");
  ASSERT_EQ(wire::checkAnswer(golden("area-portion-request"), portionAnswer), AnswerFault::None);
  EXPECT_EQ(wire::answerPortionData(portionAnswer).size(), 16u);
  // Tells whether the data is taken from the right place. It starts at payload byte 10, behind the
  // offset field; taken from byte 6, element 15 would be 0x0B.
  EXPECT_EQ(wire::answerPortionData(portionAnswer)[15], 0x0F);

  EXPECT_EQ(wire::checkAnswer(golden("object-write-request"), golden("object-write-answer")), AnswerFault::None);
  // An error answer is a proper reply to the request, but it has a result of its own, so a caller
  // cannot go on to read data from it.
  EXPECT_EQ(wire::checkAnswer(golden("error-request"), golden("error-answer")), AnswerFault::ErrorAnswer);
}

// One request with an answer that must be rejected, and the fault expected. The name becomes part
// of the test's name, so it may hold only letters, digits and underscores.
struct BadAnswer {
  const char* name;
  Bytes request;
  Bytes answer;
  AnswerFault fault;
};

std::vector<BadAnswer> badAnswers() {
  const Bytes portion = wire::portionRequest(0x21, wire::AreaJournalData, 16, 0x12345);
  const Bytes whole = wire::portionAnswer(portion, Bytes(16, 0xEE));
  // The whole answer has 26 bytes, a head of 10 and 16 of data. This cut keeps 10 and the next one
  // 18, while the count field still says 16 in both.
  const Bytes headOnly(whole.begin(), whole.begin() + wire::kPortionDataOffset);
  const Bytes half(whole.begin(), whole.begin() + wire::kPortionDataOffset + 8);
  // Its count of 17 agrees with its length, so the answer is consistent in itself. Only the
  // comparison with the 16 bytes requested reveals it.
  const Bytes more = wire::portionAnswer(portion, Bytes(17, 0xEE));
  // 0x12335 is 16 below 0x12345, so this is the answer for the portion just before. Network
  // number, area and count all agree, and only the echoed offset tells a late answer from the
  // right one.
  const Bytes earlier = wire::portionAnswer(wire::portionRequest(0x21, wire::AreaJournalData, 16, 0x12335), Bytes(16, 1));
  // Here offset and count agree and only the area number differs.
  const Bytes otherArea = wire::portionAnswer(wire::portionRequest(0x21, wire::AreaJournalHeader, 16, 0x12345), Bytes(16, 1));
  const Bytes clockRequest = wire::objectReadRequest(0x21, wire::ObjDateTime, 8);
  const Bytes clock = wire::objectReadAnswer(clockRequest, Bytes(8, 3));
  const Bytes sizeRequest = wire::areaSizeRequest(0x21, wire::AreaFlashSystem);
  const Bytes size = wire::areaSizeAnswer(sizeRequest, 0x80000);
  const Bytes writeRequest = wire::objectWriteRequest(0x21, wire::ObjDateTime, Bytes(8, 0));
  Bytes writeOtherCount = wire::objectWriteAnswer(writeRequest);
  // Changes the low byte of the count from 8 to 7. The length of the acknowledgement stays right,
  // so the count has to be compared with that of the request.
  writeOtherCount[wire::kCountOffset] = 7;
  return {
      {"shorter_than_its_head", portion, Bytes(whole.begin(), whole.begin() + 7), AnswerFault::WrongLength},
      {"head_only_though_its_count_says_16", portion, headOnly, AnswerFault::WrongLength},
      {"half_its_data", portion, half, AnswerFault::WrongLength},
      {"longer_than_its_count", portion, [&] { Bytes b = whole; b.push_back(0); return b; }(), AnswerFault::WrongLength},
      {"more_than_was_asked", portion, more, AnswerFault::CountTooLarge},
      {"an_earlier_portions_answer", portion, earlier, AnswerFault::NotTheAnswer},
      {"another_areas_portion", portion, otherArea, AnswerFault::NotTheAnswer},
      {"another_network_number", portion, [&] { Bytes b = whole; b[0] = 0x22; return b; }(), AnswerFault::NotTheAnswer},
      {"object_cut_short", clockRequest, Bytes(clock.begin(), clock.end() - 1), AnswerFault::WrongLength},
      {"object_count_past_the_frame", clockRequest, [&] { Bytes b = clock; b[wire::kCountOffset] = 9; return b; }(),
       AnswerFault::WrongLength},
      {"object_of_another_number", wire::objectReadRequest(0x21, wire::ObjPower, 8), clock, AnswerFault::NotTheAnswer},
      {"one_byte", clockRequest, Bytes{0x21}, AnswerFault::WrongLength},
      {"size_answer_cut_short", sizeRequest, Bytes(size.begin(), size.end() - 1), AnswerFault::WrongLength},
      {"size_of_another_area", wire::areaSizeRequest(0x21, wire::AreaJournalData), size, AnswerFault::NotTheAnswer},
      {"write_acknowledging_another_count", writeRequest, writeOtherCount, AnswerFault::NotTheAnswer},
  };
}

class AnswerCheckFault : public ::testing::TestWithParam<BadAnswer> {};

TEST_P(AnswerCheckFault, IsADamagedAnswer) {
  EXPECT_EQ(wire::checkAnswer(GetParam().request, GetParam().answer), GetParam().fault);
}

INSTANTIATE_TEST_SUITE_P(Answers, AnswerCheckFault, ::testing::ValuesIn(badAnswers()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AnswerAddress, AnErrorAnswerEchoesNoNumberAndStillAnswers) {
  const Bytes portion = wire::portionRequest(0x21, wire::AreaJournalData, 16, 0);
  // The error answer is 21 83 04: the network number, function code 3 with the error flag, and the
  // error code. With no area number to compare, network number and function code have to be
  // enough.
  EXPECT_TRUE(wire::isAnswerTo(portion, wire::errorAnswer(portion, wire::ErrorCode::BadOffset)));
  // 0x0B01 is the same area as in the portion request and the network number is the same too, so
  // function code 1 against 3 is what sets them apart.
  EXPECT_FALSE(wire::isAnswerTo(portion, wire::areaSizeAnswer(wire::areaSizeRequest(0x21, 0x0B01), 5)));
}

TEST(Objects, PowerReadingsAreLittleEndianSingles) {
  // All three values are exact in binary, so the comparisons after the round trip can ask for
  // equality. In memory order 230.5 is 00 80 66 43.
  const wire::PowerReadings readings{230.5F, 50.0F, -5.5F};
  const auto raw = readings.toBytes();
  EXPECT_EQ(raw[0], 0x00);
  EXPECT_EQ(raw[3], 0x43);  // 230.5 = 0x43668000
  const auto back = wire::PowerReadings::fromBytes(raw);
  EXPECT_EQ(back.voltage, 230.5F);
  EXPECT_EQ(back.temperature, -5.5F);
}

TEST(Objects, HandlerVersionKeepsItsYearAfterTheNumbers) {
  // The year 2005 is 0x07D5 and appears low byte first as D5 07, after the four single-byte
  // numbers.
  const wire::HandlerVersion version{{1, 2, 3, 4}, 2005, 3, 7};
  const auto raw = version.toBytes();
  EXPECT_EQ(Bytes(raw.begin(), raw.end()), bytes("01 02 03 04 D5 07 03 07"));
  EXPECT_EQ(wire::HandlerVersion::fromBytes(raw), version);
}

}  // namespace
