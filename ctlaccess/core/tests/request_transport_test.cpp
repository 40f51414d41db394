/*
 * Drives RequestTransport over a scripted link and checks the frames it sends, the answers it
 * accepts and what the user is shown when it fails. A test queues answers or installs a controller
 * callback, makes a request, then inspects the recorded frames, pauses, event pumps and message
 * boxes. The script is one shared object behind the link functions, while the other recorders
 * belong to the fixture. With nothing queued and no controller set, a frame fails with -1, and
 * several tests rely on that. Later cases return damaged answers under a success code, or change
 * the request between two attempts.
 */
#include <gtest/gtest.h>

#include "ctlaccess/core/request_transport.h"
#include "tests/support/scripted_link.h"
#include "tests/support/scripted_prompts.h"
#include "wire/payloads.h"

namespace {

using namespace ctlaccess;
using platform::BoxAnswer;
using platform::BoxType;
using Bytes = std::vector<uint8_t>;

// Pauses, event pumping and message boxes are recorded here instead of performed, so a series of
// ten failures costs no real waiting and needs nobody to press a button.
class RequestTransportTest : public ::testing::Test {
 protected:
  RequestTransportTest()
      : functions_(scripted::functions()),
        policy_(boxes_, QStringLiteral("ctlaccess"), [this](int ms) { pauses_.push_back(ms); }),
        transport_(context_, TransportHost{&functions_, &boxes_, &pending_, &policy_, QStringLiteral("ctlaccess")}) {
    // The script outlives each fixture, so it is cleared here; otherwise answers, frames or a
    // controller left by one test would leak into the next.
    scripted::script() = {};
    // Requests run on only while Busy is set: the stop test clears it halfway through and gets
    // ErrStopped.
    context_.Busy = 1;
  }

  const std::vector<Bytes>& frames() const { return scripted::script().frames; }
  // Queued answers are used up in order, one per frame sent. A result of 0 means success and a
  // negative one is an error code.
  static void answer(int32_t result, Bytes response = {}) {
    scripted::script().answers.push_back({result, std::move(response)});
  }
  // Every frame answered as a controller would, from the frame itself.
  static void answerEveryFrame() {
    // Takes over once the queued answers are used up, so a test can queue a few failures first and
    // let sound answers follow.
    scripted::script().controller = [](const Bytes& frame) -> scripted::Answer {
      switch (static_cast<wire::FunctionCode>(frame[wire::kFunctionOffset])) {
        // The data length is taken from bytes 4 and 5 of the request, low byte first: 08 00 yields
        // eight data bytes. Object data are filled with 1 and area data with 2, so the two kinds
        // can be told apart.
        case wire::FunctionCode::AreaSize: return {0, wire::areaSizeAnswer(frame, 100)};
        case wire::FunctionCode::ObjectRead: return {0, wire::objectReadAnswer(frame, Bytes(wire::get16(frame, 4), 1))};
        case wire::FunctionCode::AreaPortion: return {0, wire::portionAnswer(frame, Bytes(wire::get16(frame, 4), 2))};
        case wire::FunctionCode::ObjectWrite: return {0, wire::objectWriteAnswer(frame)};
      }
      // A function code outside the four gets -30, which is not retried, so a wrongly built frame
      // fails at once instead of going through a whole series.
      return {-30, {}};
    };
  }
  // The answer is built from a matching request, because the transport compares the two. 33 is the
  // network number the context starts with, seen as 0x21 at the head of the expected frames.
  static Bytes sizeAnswer(uint32_t size) { return wire::areaSizeAnswer(wire::areaSizeRequest(33, AreaJournalHeader), size); }

  LinkContext context_;
  linklib::LinkFunctions functions_;
  testsupport::ScriptedMessageBoxes boxes_;
  testsupport::CountingPendingMessages pending_;
  std::vector<int> pauses_;
  BoxExchangePolicy policy_;
  // Built from the context and from pointers to the members above, so it is declared last: members
  // are constructed in declaration order and destroyed in reverse.
  RequestTransport transport_;
};

TEST_F(RequestTransportTest, BuildersWriteTheFramesByteForByte) {
  // Eleven bytes, matching the length passed with the search request below, where they follow the
  // six-byte head unchanged.
  const Bytes key{0, 0, 0xD1, 0x07, 12, 19, 10, 0, 0, 0, 0};
  const Bytes clock = {7, 5, 9, 19, 12, 0xD1, 0x07, 3};
  answerEveryFrame();

  EXPECT_TRUE(transport_.ReadAreaSize(AreaJournalHeader, Operation::JournalHeader, true));
  EXPECT_TRUE(transport_.ReadAreaPortion(AreaJournalData, 1024, 0x12345, Operation::JournalHeader, true));
  EXPECT_TRUE(transport_.ReadObject(ObjDateTime, 8, Operation::JournalHeader, true));
  EXPECT_TRUE(transport_.ReadObject(ObjRecordSearch, 11, Operation::JournalHeader, true, key));
  EXPECT_TRUE(transport_.WriteObject(ObjDateTime, clock, Operation::JournalHeader, true));

  ASSERT_EQ(frames().size(), 5u);
  EXPECT_EQ(frames()[0], (Bytes{0x21, 0x01, 0x00, 0x0B}));
  // Numbers go low byte first: 1024 is 0x0400 and becomes 00 04, and the offset 0x12345 becomes 45
  // 23 01 00.
  EXPECT_EQ(frames()[1], (Bytes{0x21, 0x03, 0x01, 0x0B, 0x00, 0x04, 0x45, 0x23, 0x01, 0x00}));
  EXPECT_EQ(frames()[2], (Bytes{0x21, 0x02, 0x02, 0x0C, 0x08, 0x00}));
  Bytes search{0x21, 0x02, 0xFF, 0x0A, 0x0B, 0x00};
  search.insert(search.end(), key.begin(), key.end());
  EXPECT_EQ(frames()[3], search);
  EXPECT_EQ(frames()[4], (Bytes{0x21, 0x04, 0x02, 0x0C, 0x08, 0x00, 7, 5, 9, 19, 12, 0xD1, 0x07, 3}));
}

TEST_F(RequestTransportTest, AnswerFieldsAreReadWhereTheControllerPutsThem) {
  // The size occupies bytes 4 to 7, low byte first, so 78 56 34 12 reads as 0x12345678. Four
  // different bytes would expose a wrong order.
  answer(0, {0x21, 0x01, 0x00, 0x0B, 0x78, 0x56, 0x34, 0x12});
  const auto size = transport_.ReadAreaSize(AreaJournalHeader, Operation::None, true);
  ASSERT_TRUE(size);
  EXPECT_EQ(*size, 0x12345678u);

  // Bytes 4 and 5 announce three data bytes where 16 were asked for. A shorter portion is accepted
  // as long as the announced length agrees with the bytes that arrived.
  answer(0, {0x21, 0x03, 0x01, 0x0B, 0x03, 0x00, 0, 0, 0, 0, 0xAA, 0xBB, 0xCC});
  const auto portion = transport_.ReadAreaPortion(AreaJournalData, 16, 0, Operation::None, true);
  ASSERT_TRUE(portion);
  EXPECT_EQ(Bytes(portion->begin(), portion->end()), (Bytes{0xAA, 0xBB, 0xCC}));
  // The portion is a view and not a copy. It must be used or copied before the next request, which
  // clears this buffer.
  EXPECT_EQ(portion->data(), context_.Response.data() + 10) << "the data lie in the response buffer";

  answer(-7);
  const auto failed = transport_.ReadAreaSize(AreaJournalHeader, Operation::None, false);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.failure().code, -7);
}

TEST_F(RequestTransportTest, AFirstAttemptThatSucceedsNeitherPausesNorPumps) {
  // A size of 0 is a valid answer: the result converts to true because the request succeeded,
  // whatever the value.
  answer(0, sizeAnswer(0));
  EXPECT_TRUE(transport_.ReadAreaSize(AreaJournalHeader, Operation::JournalHeader, true));
  EXPECT_TRUE(pauses_.empty());
  EXPECT_EQ(pending_.count, 0);
  EXPECT_TRUE(boxes_.shown.empty());
}

TEST_F(RequestTransportTest, TenRetryableFailuresThenOneQuestionAndNoReturnsTheLastCode) {
  // The tenth code differs from the first nine, which shows that both the failure and the question
  // carry the last code and not the first.
  for (int i = 0; i < 9; ++i) answer(-1);
  answer(-2);
  boxes_.answer({BoxAnswer::No});
  // Ports count from 0, so 1 is shown to the user as COM2.
  context_.Port = 1;

  const auto size = transport_.ReadAreaSize(AreaJournalHeader, Operation::JournalHeaderSize, true);
  ASSERT_FALSE(size);
  EXPECT_EQ(size.failure().code, -2);
  EXPECT_EQ(frames().size(), 10u);
  // Ten pauses for ten failures: the last failure also pauses and pumps events before the question
  // appears.
  EXPECT_EQ(pauses_, std::vector<int>(10, 100));
  EXPECT_EQ(pending_.count, 10);
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].type, BoxType::Question);
  EXPECT_EQ(boxes_.shown[0].caption, QStringLiteral("ctlaccess :\"Чтение размера заголовка журнала\""));
  EXPECT_EQ(boxes_.shown[0].text, QStringLiteral("COM2: [Ош=-2] \"текст ошибки\"\nПовторить операцию?"));
}

TEST_F(RequestTransportTest, YesStartsAFreshSeriesOfTen) {
  // No link answer is queued, so every attempt fails with -1. Yes after the first ten buys ten
  // more, and No after those ends the request: 20 frames and two questions.
  boxes_.answer({BoxAnswer::Yes, BoxAnswer::No});
  EXPECT_EQ(transport_.ReadAreaSize(AreaJournalHeader, Operation::None, true).failure().code, -1);
  EXPECT_EQ(frames().size(), 20u);
  EXPECT_EQ(boxes_.shown.size(), 2u);
  EXPECT_EQ(boxes_.shown[0].caption, QStringLiteral("ctlaccess")) << "no operation name: the file name alone";
}

TEST_F(RequestTransportTest, YesAfterFailuresCanStillSucceed) {
  // These use up the first series exactly, so the sound answer meets the eleventh frame, which is
  // sent only because of the Yes.
  for (int i = 0; i < 10; ++i) answer(-1);
  answer(0, sizeAnswer(5));
  boxes_.answer({BoxAnswer::Yes});
  const auto size = transport_.ReadAreaSize(AreaJournalHeader, Operation::None, true);
  ASSERT_TRUE(size);
  EXPECT_EQ(*size, 5u);
}

TEST_F(RequestTransportTest, AnErrorNotWorthRetryingGivesOneBoxAtOnce) {
  answer(-30);
  const auto size = transport_.ReadAreaSize(AreaJournalHeader, Operation::JournalHeader, true);
  EXPECT_EQ(size.failure().code, -30);
  EXPECT_EQ(size.failure().kind, FailureClass::LineLost);
  EXPECT_EQ(frames().size(), 1u);
  EXPECT_TRUE(pauses_.empty());
  ASSERT_EQ(boxes_.shown.size(), 1u);
  // An Error box only informs, whereas the Question used after retryable failures lets the user
  // start another series.
  EXPECT_EQ(boxes_.shown[0].type, BoxType::Error);
  EXPECT_EQ(boxes_.shown[0].text, QStringLiteral("COM2: [Ош=-30] \"текст ошибки\""));
}

TEST_F(RequestTransportTest, StopDuringRetriesEndsWithStoppedAndItsBox) {
  pending_.onRun = [this](int run) {
    // The stop arrives while events are pumped after the third failure. Three frames have gone out
    // by then and no fourth follows, and the caller sees the stop code in place of the -1 from the
    // link.
    if (run == 3) context_.Busy = 0;
  };
  const auto size = transport_.ReadAreaSize(AreaJournalHeader, Operation::JournalHeader, true);
  EXPECT_EQ(size.failure().code, ErrStopped);
  EXPECT_EQ(size.failure().kind, FailureClass::Stopped);
  EXPECT_EQ(frames().size(), 3u);
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].type, BoxType::Error);
  EXPECT_TRUE(boxes_.shown[0].text.startsWith(QStringLiteral("COM2: [Ош=-51] \"")));
}

TEST_F(RequestTransportTest, WithoutReportingAFailureShowsNothing) {
  // With reporting off, both ways to fail stay silent: the retryable -1 and the immediate -30. The
  // caller learns of them from the returned code alone.
  EXPECT_EQ(transport_.ReadAreaSize(AreaJournalHeader, Operation::JournalHeader, false).failure().code, -1);
  answer(-30);
  EXPECT_EQ(transport_.ReadAreaSize(AreaJournalHeader, Operation::JournalHeader, false).failure().code, -30);
  EXPECT_TRUE(boxes_.shown.empty());
}

TEST_F(RequestTransportTest, AnOverlongLibraryTextIsCutButTheQuestionStays) {
  scripted::script().errorText = std::string(3000, 'x');
  static_cast<void>(transport_.ReadAreaSize(AreaJournalHeader, Operation::JournalHeader, true));
  ASSERT_EQ(boxes_.shown.size(), 1u);
  // The 3000 letters are cut to keep the whole text within 1159 characters. The cut falls inside
  // the library's text, so the closing quote and the question after it survive.
  EXPECT_LE(boxes_.shown[0].text.size(), 1159);
  EXPECT_TRUE(boxes_.shown[0].text.endsWith(QStringLiteral("\"\nПовторить операцию?")));
  EXPECT_LE(boxes_.shown[0].caption.size(), 1159);
}

// Answers the library hands over as a success that do not answer the request:
// each is a damaged answer, tried again, and never read.
struct WrongAnswerCase {
  // Becomes the last part of the test's name, so it has to be unique and made of letters, digits
  // and underscores, as GoogleTest requires.
  const char* name;
  Bytes answer;
};

class WrongAnswers : public RequestTransportTest, public ::testing::WithParamInterface<WrongAnswerCase> {};

TEST_P(WrongAnswers, AreDamagedAndTriedAgainUntilASoundOneComes) {
  const Bytes request = wire::portionRequest(33, AreaJournalData, 16, 0x400);
  // The sound data are 0x5A, while the complete wrong answers below carry 1, so data taken from
  // one of those would show in the comparison.
  const Bytes sound = wire::portionAnswer(request, Bytes(16, 0x5A));
  answer(0, GetParam().answer);
  answer(0, sound);
  const auto portion = transport_.ReadAreaPortion(AreaJournalData, 16, 0x400, Operation::JournalHeader, true);
  ASSERT_TRUE(portion);
  EXPECT_EQ(Bytes(portion->begin(), portion->end()), Bytes(16, 0x5A));
  EXPECT_EQ(frames().size(), 2u);
  // One pause for the one damaged answer: it counts as a retryable failure even though the link
  // reported 0.
  EXPECT_EQ(pauses_.size(), 1u);
  EXPECT_TRUE(boxes_.shown.empty());
}

std::vector<WrongAnswerCase> wrongAnswers() {
  const Bytes request = wire::portionRequest(33, AreaJournalData, 16, 0x400);
  // A ten-byte head and 16 data bytes, 26 in all. The first three cases cut it to 10, 18 and 5
  // bytes, so the announced length of 16 no longer matches or the head itself is incomplete.
  const Bytes whole = wire::portionAnswer(request, Bytes(16, 0x5A));
  // The last three cases are well formed but answer another request: 17 bytes instead of 16,
  // offset 0x3F0 (the portion just before 0x400), or a different area. Only a comparison with the
  // request can reject them.
  return {
      {"head_only", Bytes(whole.begin(), whole.begin() + 10)},
      {"half_the_data", Bytes(whole.begin(), whole.begin() + 18)},
      {"shorter_than_its_head", Bytes(whole.begin(), whole.begin() + 5)},
      {"more_than_asked", wire::portionAnswer(wire::portionRequest(33, AreaJournalData, 17, 0x400), Bytes(17, 1))},
      {"an_earlier_portion", wire::portionAnswer(wire::portionRequest(33, AreaJournalData, 16, 0x3F0), Bytes(16, 1))},
      {"another_area", wire::portionAnswer(wire::portionRequest(33, AreaJournalHeader, 16, 0x400), Bytes(16, 1))},
  };
}

// The cases are made when the tests are registered, before any fixture exists, so wrongAnswers()
// must not depend on fixture state.
INSTANTIATE_TEST_SUITE_P(Answers, WrongAnswers, ::testing::ValuesIn(wrongAnswers()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RequestTransportTest, DamagedAnswersAllSeriesLongEndInTheQuestionWithTheMismatchCode) {
  // Two bytes are less than an answer's head, and every frame gets them, so the whole series of
  // ten is spent.
  scripted::script().controller = [](const Bytes&) { return scripted::Answer{0, Bytes{0x21, 0x01}}; };
  boxes_.answer({BoxAnswer::No});
  const auto size = transport_.ReadAreaSize(AreaJournalHeader, Operation::JournalHeader, true);
  ASSERT_FALSE(size);
  EXPECT_EQ(size.failure().kind, FailureClass::Damaged);
  // The link itself reported success, so this code comes from the transport's own check of the
  // answer.
  EXPECT_EQ(size.failure().code, ZRV_ERR_ANSWER_MISMATCH);
  EXPECT_EQ(frames().size(), 10u);
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].type, BoxType::Question);
}

TEST_F(RequestTransportTest, NoByteOfAnEarlierAnswerIsLeftForTheNextOne) {
  // Fills the data area with 0xEE, a value that would be recognised if it were still there after
  // the second request.
  answer(0, wire::objectReadAnswer(wire::objectReadRequest(33, ObjPower, 12), Bytes(12, 0xEE)));
  ASSERT_TRUE(transport_.ReadObject(ObjPower, 12, Operation::None, true));
  // A library that reports a length longer than what it wrote.
  scripted::script().controller = [](const Bytes& frame) {
    // Only four bytes are supplied, so nothing in the second answer reaches the data offset. A
    // value other than 0 there could only be left over from the first one.
    return scripted::Answer{0, Bytes(frame.begin(), frame.begin() + 4)};
  };
  static_cast<void>(transport_.ReadObject(ObjPower, 12, Operation::None, false));
  EXPECT_EQ(context_.Response[wire::kObjectDataOffset], 0) << "the buffer is cleared before each request";
}

// Hears each attempt; after the second failure asks for a smaller portion.
class ShrinkingWatch final : public AttemptWatch {
 public:
  explicit ShrinkingWatch(LinkContext& context) : context_(context) {}
  // nextFrame counts these results to know how many attempts are over, so each attempt has to be
  // reported before the next frame is asked for.
  void attempted(const Attempt& attempt) override { results.push_back(attempt.result); }
  uint16_t nextFrame(uint16_t frameLength) override {
    // Returning the length unchanged sends the frame in the request buffer again as it stands.
    if (results.size() != 2) return frameLength;
    // Overwrites the request in place and returns its new length. The offset stays 4096, so the
    // smaller portion begins where the larger one would have.
    return wire::buildPortionRequest(context_.Request, context_.NetNumber, AreaJournalData, 256, 4096);
  }
  std::vector<int32_t> results;

 private:
  // Must be the context the transport itself uses, since rewriting its request buffer is what
  // changes the next frame.
  LinkContext& context_;
};

TEST_F(RequestTransportTest, AWatchHearsEveryAttemptAndMayAskForLessBetweenThem) {
  // Two failures worth retrying, as the scripted library classes them.
  answer(-1);
  answer(-2);
  answerEveryFrame();
  ShrinkingWatch watch(context_);
  const auto portion = transport_.ReadAreaPortion(AreaJournalData, 1024, 4096, Operation::None, true, &watch);
  ASSERT_TRUE(portion);
  EXPECT_EQ(portion->size(), 256u) << "the answer is checked against the request last sent";
  EXPECT_EQ(watch.results, (std::vector<int32_t>{-1, -2, 0}));
  ASSERT_EQ(frames().size(), 3u);
  EXPECT_EQ(frames()[1], wire::portionRequest(33, AreaJournalData, 1024, 4096));
  EXPECT_EQ(frames()[2], wire::portionRequest(33, AreaJournalData, 256, 4096));
  // Only the data of the accepted answer are counted: 256, and nothing for the two failed attempts
  // at 1024.
  EXPECT_EQ(transport_.statistics().dataBytes, 256u);
}

TEST_F(RequestTransportTest, FailureClassesFollowTheLibrarysCodeRanges) {
  const std::pair<int32_t, FailureClass> cases[] = {
      {ZRV_ERR_TIMEOUT, FailureClass::NoAnswer},          {ZRV_ERR_CHECKSUM, FailureClass::Damaged},
      {ZRV_ERR_ANSWER_MISMATCH, FailureClass::Damaged},   {ZRV_ERR_LINE_CUT, FailureClass::LineLost},
      {ZRV_ERR_DEVICE_IO, FailureClass::LineLost},        {ZRV_ERR_MODEM_NO_CARRIER, FailureClass::LineLost},
      {ZRV_ERR_NOT_OPEN, FailureClass::LinkNotOpen},      {ZRV_ERR_REFUSED_LAST, FailureClass::Refused},
      {ZRV_ERR_REFUSED_OTHER, FailureClass::Refused},     {ZRV_ERR_STOPPED, FailureClass::Stopped},
  };
  for (const auto& [code, kind] : cases) EXPECT_EQ(FailureClassOf(code), kind) << code;
  // FailureOf is called directly with no request sent, so kind and refusal follow from the code
  // passed in and not from the last exchange.
  EXPECT_EQ(transport_.FailureOf(-21, Operation::None).refusal, 2) << "no such area or object";
  EXPECT_EQ(transport_.FailureOf(-25, Operation::None).refusal, 0);
}

TEST_F(RequestTransportTest, ShowLinkErrorShowsOnlyNegativeCodesWithAText) {
  transport_.ShowLinkError(0, QStringLiteral("COM2"));
  // Only negative results are errors; 0 and positive values pass without a box.
  transport_.ShowLinkError(5, QStringLiteral("COM2"));
  EXPECT_TRUE(boxes_.shown.empty());

  transport_.ShowLinkError(-3, QStringLiteral("COM2"));
  // With no name to add, the caption drops the colon as well and is the program's name alone.
  transport_.ShowLinkError(-3, QString());
  ASSERT_EQ(boxes_.shown.size(), 2u);
  EXPECT_EQ(boxes_.shown[0].caption, QStringLiteral("ctlaccess:COM2"));
  EXPECT_EQ(boxes_.shown[0].text, QStringLiteral("текст ошибки"));
  EXPECT_EQ(boxes_.shown[0].type, BoxType::Error);
  EXPECT_EQ(boxes_.shown[1].caption, QStringLiteral("ctlaccess"));

  // A negative code whose text is empty shows nothing, so the count stays at two.
  scripted::script().errorText.clear();
  transport_.ShowLinkError(-3, QStringLiteral("COM2"));
  EXPECT_EQ(boxes_.shown.size(), 2u);
}

}  // namespace
