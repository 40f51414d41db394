#include <gtest/gtest.h>

#include "ctlaccess/core/request_transport.h"
#include "tests/support/scripted_link.h"
#include "tests/support/scripted_prompts.h"

namespace {

using namespace ctlaccess;
using platform::BoxAnswer;
using platform::BoxType;
using Bytes = std::vector<uint8_t>;

class RequestTransportTest : public ::testing::Test {
 protected:
  RequestTransportTest()
      : functions_(scripted::functions()),
        transport_(context_, TransportHost{&functions_, &boxes_, &pending_, [this](int ms) { pauses_.push_back(ms); },
                                           QStringLiteral("ctlaccess")}) {
    scripted::script() = {};
    context_.Busy = 1;
  }

  const std::vector<Bytes>& frames() const { return scripted::script().frames; }
  static void answer(int32_t result, Bytes response = {}) {
    scripted::script().answers.push_back({result, std::move(response)});
  }

  LinkContext context_;
  linklib::LinkFunctions functions_;
  testsupport::ScriptedMessageBoxes boxes_;
  testsupport::CountingPendingMessages pending_;
  std::vector<int> pauses_;
  RequestTransport transport_;
};

TEST_F(RequestTransportTest, BuildersWriteTheFramesByteForByte) {
  uint32_t size = 0;
  uint16_t offset = 0;
  uint16_t count = 0;
  const Bytes key{0, 0, 0xD1, 0x07, 12, 19, 10, 0, 0, 0, 0};
  const uint8_t clock[8] = {7, 5, 9, 19, 12, 0xD1, 0x07, 3};
  for (int i = 0; i < 5; ++i) answer(0, Bytes(20, 0));

  transport_.ReadAreaSize(AreaJournalHeader, &size, QStringLiteral("op"), true);
  transport_.ReadAreaPortion(AreaJournalData, 1024, QStringLiteral("op"), true, &offset, &count, 0x12345);
  EXPECT_EQ(offset, 10);
  transport_.ReadObject(ObjDateTime, 8, QStringLiteral("op"), true, &offset, &count);
  EXPECT_EQ(offset, 6);
  transport_.ReadObject(ObjRecordSearch, 11, QStringLiteral("op"), true, &offset, &count, key.data());
  EXPECT_EQ(offset, 6);
  transport_.WriteObject(ObjDateTime, clock, QStringLiteral("op"), true, 8);

  ASSERT_EQ(frames().size(), 5u);
  EXPECT_EQ(frames()[0], (Bytes{0x21, 0x01, 0x00, 0x0B}));
  EXPECT_EQ(frames()[1], (Bytes{0x21, 0x03, 0x01, 0x0B, 0x00, 0x04, 0x45, 0x23, 0x01, 0x00}));
  EXPECT_EQ(frames()[2], (Bytes{0x21, 0x02, 0x02, 0x0C, 0x08, 0x00}));
  Bytes search{0x21, 0x02, 0xFF, 0x0A, 0x0B, 0x00};
  search.insert(search.end(), key.begin(), key.end());
  EXPECT_EQ(frames()[3], search);
  EXPECT_EQ(frames()[3].size(), 17u);
  EXPECT_EQ(frames()[4], (Bytes{0x21, 0x04, 0x02, 0x0C, 0x08, 0x00, 7, 5, 9, 19, 12, 0xD1, 0x07, 3}));
}

TEST_F(RequestTransportTest, AnswerFieldsAreReadWhereTheControllerPutsThem) {
  uint32_t size = 0;
  answer(0, {0x21, 0x01, 0x00, 0x0B, 0x78, 0x56, 0x34, 0x12});
  ASSERT_EQ(transport_.ReadAreaSize(AreaJournalHeader, &size, QString(), true), 0);
  EXPECT_EQ(size, 0x12345678u);

  uint16_t offset = 0;
  uint16_t count = 0;
  answer(0, {0x21, 0x03, 0x01, 0x0B, 0x03, 0x00, 0, 0, 0, 0, 0xAA, 0xBB, 0xCC});
  ASSERT_EQ(transport_.ReadAreaPortion(AreaJournalData, 16, QString(), true, &offset, &count, 0), 0);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(context_.Response[offset], 0xAA);

  answer(-7);
  EXPECT_EQ(transport_.ReadAreaSize(AreaJournalHeader, &size, QString(), false), -7);
  EXPECT_EQ(size, 0u) << "the size is cleared before the request";
}

TEST_F(RequestTransportTest, AFirstAttemptThatSucceedsNeitherPausesNorPumps) {
  answer(0, Bytes(8, 0));
  uint32_t size = 0;
  EXPECT_EQ(transport_.ReadAreaSize(AreaJournalHeader, &size, QStringLiteral("op"), true), 0);
  EXPECT_TRUE(pauses_.empty());
  EXPECT_EQ(pending_.count, 0);
  EXPECT_TRUE(boxes_.shown.empty());
}

TEST_F(RequestTransportTest, TenRetryableFailuresThenOneQuestionAndNoReturnsTheLastCode) {
  for (int i = 0; i < 9; ++i) answer(-1);
  answer(-2);
  boxes_.answer({BoxAnswer::No});
  context_.Port = 1;
  uint32_t size = 0;

  EXPECT_EQ(transport_.ReadAreaSize(AreaJournalHeader, &size, QStringLiteral("Чтение размера заголовка журнала"), true),
            -2);
  EXPECT_EQ(frames().size(), 10u);
  EXPECT_EQ(pauses_, std::vector<int>(10, 100));
  EXPECT_EQ(pending_.count, 10);
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].type, BoxType::Question);
  EXPECT_EQ(boxes_.shown[0].caption, QStringLiteral("ctlaccess :\"Чтение размера заголовка журнала\""));
  EXPECT_EQ(boxes_.shown[0].text, QStringLiteral("COM2: [Ош=-2] \"текст ошибки\"\nПовторить операцию?"));
}

TEST_F(RequestTransportTest, YesStartsAFreshSeriesOfTen) {
  boxes_.answer({BoxAnswer::Yes, BoxAnswer::No});
  uint32_t size = 0;
  EXPECT_EQ(transport_.ReadAreaSize(AreaJournalHeader, &size, QString(), true), -1);
  EXPECT_EQ(frames().size(), 20u);
  EXPECT_EQ(boxes_.shown.size(), 2u);
  EXPECT_EQ(boxes_.shown[0].caption, QStringLiteral("ctlaccess")) << "no operation name: the file name alone";
}

TEST_F(RequestTransportTest, YesAfterFailuresCanStillSucceed) {
  for (int i = 0; i < 10; ++i) answer(-1);
  answer(0, {0, 0, 0, 0, 5, 0, 0, 0});
  boxes_.answer({BoxAnswer::Yes});
  uint32_t size = 0;
  EXPECT_EQ(transport_.ReadAreaSize(AreaJournalHeader, &size, QString(), true), 0);
  EXPECT_EQ(size, 5u);
}

TEST_F(RequestTransportTest, AnErrorNotWorthRetryingGivesOneBoxAtOnce) {
  answer(-30);
  uint32_t size = 0;
  EXPECT_EQ(transport_.ReadAreaSize(AreaJournalHeader, &size, QStringLiteral("op"), true), -30);
  EXPECT_EQ(frames().size(), 1u);
  EXPECT_TRUE(pauses_.empty());
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].type, BoxType::Error);
  EXPECT_EQ(boxes_.shown[0].text, QStringLiteral("COM2: [Ош=-30] \"текст ошибки\""));
}

TEST_F(RequestTransportTest, StopDuringRetriesEndsWithStoppedAndItsBox) {
  pending_.onRun = [this](int run) {
    if (run == 3) context_.Busy = 0;
  };
  uint32_t size = 0;
  EXPECT_EQ(transport_.ReadAreaSize(AreaJournalHeader, &size, QStringLiteral("op"), true), ErrStopped);
  EXPECT_EQ(frames().size(), 3u);
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].type, BoxType::Error);
  EXPECT_TRUE(boxes_.shown[0].text.startsWith(QStringLiteral("COM2: [Ош=-51] \"")));
}

TEST_F(RequestTransportTest, WithoutReportingAFailureShowsNothing) {
  uint32_t size = 0;
  EXPECT_EQ(transport_.ReadAreaSize(AreaJournalHeader, &size, QStringLiteral("op"), false), -1);
  answer(-30);
  EXPECT_EQ(transport_.ReadAreaSize(AreaJournalHeader, &size, QStringLiteral("op"), false), -30);
  EXPECT_TRUE(boxes_.shown.empty());
}

TEST_F(RequestTransportTest, AnOverlongLibraryTextIsCutButTheQuestionStays) {
  scripted::script().errorText = std::string(3000, 'x');
  uint32_t size = 0;
  transport_.ReadAreaSize(AreaJournalHeader, &size, QString(2000, u'o'), true);
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_LE(boxes_.shown[0].text.size(), 1159);
  EXPECT_TRUE(boxes_.shown[0].text.endsWith(QStringLiteral("\"\nПовторить операцию?")));
  EXPECT_LE(boxes_.shown[0].caption.size(), 1159);
}

TEST_F(RequestTransportTest, ShowLinkErrorShowsOnlyNegativeCodesWithAText) {
  transport_.ShowLinkError(0, QStringLiteral("COM2"));
  transport_.ShowLinkError(5, QStringLiteral("COM2"));
  EXPECT_TRUE(boxes_.shown.empty());

  transport_.ShowLinkError(-3, QStringLiteral("COM2"));
  transport_.ShowLinkError(-3, QString());
  ASSERT_EQ(boxes_.shown.size(), 2u);
  EXPECT_EQ(boxes_.shown[0].caption, QStringLiteral("ctlaccess:COM2"));
  EXPECT_EQ(boxes_.shown[0].text, QStringLiteral("текст ошибки"));
  EXPECT_EQ(boxes_.shown[0].type, BoxType::Error);
  EXPECT_EQ(boxes_.shown[1].caption, QStringLiteral("ctlaccess"));

  scripted::script().errorText.clear();
  transport_.ShowLinkError(-3, QStringLiteral("COM2"));
  EXPECT_EQ(boxes_.shown.size(), 2u);
}

}  // namespace
