/*
 * Drives LinkTest through its button and edit handlers with no window, port or library behind it.
 * The functions from scripted::functions() take their results from script() and record calls and
 * request frames there, while the message boxes and RecordingView keep what would be shown. A test
 * sets up the script, triggers a handler, then compares the recorded calls, the status texts, the
 * panel look or the grid. script() outlives a single test, so the fixture resets it each time.
 */
#include "linktest/core/link_test.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/scripted_link.h"
#include "tests/support/scripted_prompts.h"
#include "wire/payloads.h"

namespace {

using linktest::LinkPanelLook;
using linktest::LinkTest;
using scripted::script;
using Bytes = std::vector<uint8_t>;

// What the window would show, kept in order.
class RecordingView final : public linktest::LinkTestView {
 public:
  void showLinkPanel(const LinkPanelLook& shown) override {
    look = shown;
    // A panel refresh and setReadEnabled drive the same button, so both write this flag and the
    // later one wins.
    readEnabled = shown.readEnabled;
  }
  void showLinkStatus(const QString& text) override { statuses.push_back(text); }
  void setReadEnabled(bool enabled) override { readEnabled = enabled; }

  LinkPanelLook look;
  bool readEnabled = false;
  std::vector<QString> statuses;
};

// An answer of the controller to a variable read: `count` bytes.
Bytes variableAnswer(const Bytes& frame, std::size_t count) {
  Bytes data(count);
  // The bytes count up from 0, so a cell shows which bytes it was built from: the fourth variable
  // of a read is 0C 0D 0E 0F and appears as 0F0E0D0C.
  for (std::size_t i = 0; i < count; ++i) data[i] = static_cast<uint8_t>(i);
  return wire::objectReadAnswer(frame, data);
}

class LinkTestHandlers : public ::testing::Test {
 protected:
  // Members are built in the order of their declaration, so boxes_ and view_ exist before test_
  // takes them; test_ has to stay the last of the three.
  LinkTestHandlers() : test_(scripted::functions(), boxes_, view_) { script() = {}; }

  // Opens the link in the script directly, without a click, and refreshes the panel so that the
  // view agrees; the call record is then emptied, leaving just the calls of the tested action.
  void openLink() {
    script().opened = true;
    test_.UpdateLinkPanel();
    script().calls.clear();
  }

  testsupport::ScriptedMessageBoxes boxes_;
  RecordingView view_;
  LinkTest test_;
};

TEST_F(LinkTestHandlers, TheStateStartsAsTheToolStarts) {
  EXPECT_EQ(test_.state().port, 1);
  EXPECT_EQ(test_.state().netNumber, 33);
  EXPECT_EQ(test_.state().byteCount, 128);
  EXPECT_EQ(test_.state().startVariable, 0);
}

TEST_F(LinkTestHandlers, ThePanelAsksTheLibraryEveryTime) {
  test_.UpdateLinkPanel();
  EXPECT_FALSE(view_.look.open);
  // The script changes without LinkTest being told, so the next refresh shows it only if the
  // library is asked again.
  script().opened = true;
  test_.UpdateLinkPanel();
  EXPECT_TRUE(view_.look.open);
  EXPECT_TRUE(view_.readEnabled);
  EXPECT_EQ(view_.look.openCloseCaption, QStringLiteral("Закрыть"));
}

class OpenResults : public LinkTestHandlers, public ::testing::WithParamInterface<int32_t> {};

// A result of 1 or 2 handed to the status line as it is would read there as under way or as a
// wrong answer length, so a result that is not negative has to become 0 first.
TEST_P(OpenResults, OpeningAClosedPortClosesItFirstAndAnyResultNotNegativeIsOk) {
  script().openResult = GetParam();
  test_.SBtnComOpenCloseClick();
  EXPECT_EQ(script().calls, (std::vector<std::string>{"close(1)", "open(1)"}));
  EXPECT_TRUE(boxes_.shown.empty());
  EXPECT_TRUE(view_.look.open);
  EXPECT_TRUE(view_.readEnabled);
  EXPECT_EQ(view_.statuses.back(), QStringLiteral(" [COM2] Открыть: Ok"));
}

// The link library gives the port's index for an open port.
INSTANTIATE_TEST_SUITE_P(Results, OpenResults, ::testing::Values(0, 1, 2, 15));

TEST_F(LinkTestHandlers, ClosingAnOpenPortOnlyClosesIt) {
  openLink();
  test_.SBtnComOpenCloseClick();
  EXPECT_EQ(script().calls, (std::vector<std::string>{"close(1)"}));
  EXPECT_FALSE(view_.look.open);
  EXPECT_FALSE(view_.readEnabled);
  EXPECT_EQ(view_.statuses.back(), QStringLiteral(" [COM2] Закрыть: Ok"));
}

TEST_F(LinkTestHandlers, AFailedOpenShowsTheBoxAndTheLibrarysTextInTheStatus) {
  script().openResult = -6;
  test_.SBtnComOpenCloseClick();
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].text, QStringLiteral("[COM2] текст ошибки\n"));
  EXPECT_EQ(boxes_.shown[0].caption, QStringLiteral("linktest v1.0"));
  EXPECT_EQ(boxes_.shown[0].type, platform::BoxType::Error);
  EXPECT_EQ(view_.statuses.back(), QStringLiteral(" [COM2] Открыть: текст ошибки"));
  EXPECT_FALSE(view_.look.open);
}

struct ChoiceCase {
  const char* name;
  int32_t dialogResult;
  std::vector<std::string> calls;
  int32_t port;
  const char* comName;
  const char* status;
};

std::ostream& operator<<(std::ostream& out, const ChoiceCase& c) { return out << c.name; }

class PortChoice : public LinkTestHandlers, public ::testing::WithParamInterface<ChoiceCase> {};

// The link starts open on port 1. In each case with a choice the close still names port 1, even
// when the new port is 4, so the old index is needed until the close is done.
TEST_P(PortChoice, ClosesTheOldPortOnlyWhenAPortWasChosen) {
  const ChoiceCase& c = GetParam();
  openLink();
  script().dlgSetupResult = c.dialogResult;
  test_.BtBtnSelComClick();
  EXPECT_EQ(script().calls, c.calls);
  EXPECT_EQ(test_.state().port, c.port);
  EXPECT_EQ(view_.statuses.back(), QString::fromUtf8(c.status));
  EXPECT_EQ(view_.look.comName, QString::fromUtf8(c.comName));
}

// Index 0 is a real choice, COM1, so a test for non-zero would miss it; only the -1 case closes
// nothing. Choosing the same port closes the link too, and none of the cases opens the new one.
INSTANTIATE_TEST_SUITE_P(
    Results, PortChoice,
    ::testing::Values(ChoiceCase{"TheSamePort", 1, {"dlgSetup(1,1)", "close(1)"}, 1, " COM2", " [COM2] "},
                      ChoiceCase{"AnotherPort", 4, {"dlgSetup(1,1)", "close(1)"}, 4, " COM5", " [COM5] "},
                      ChoiceCase{"COM1", 0, {"dlgSetup(1,1)", "close(1)"}, 0, " COM1", " [COM1] "},
                      ChoiceCase{"NoChoice", -1, {"dlgSetup(1,1)"}, 1, " COM2", " [COM2] "}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// The first argument of dlgSetup picks the dialog: 2 for statistics, 0 for settings, and 1 for the
// port choice in the cases above.
TEST_F(LinkTestHandlers, StatisticsAndSettingsOnlyCallTheirDialogs) {
  test_.SBtnComStatClick();
  test_.SBtnComSetClick();
  EXPECT_EQ(script().calls, (std::vector<std::string>{"dlgSetup(2,1)", "dlgSetup(0,1)"}));
  EXPECT_TRUE(view_.statuses.empty());
}

// Each Take method returns the text the edit has to show afterwards. A refused text gives back the
// last accepted value, as "2550" gives 255, and an accepted one comes back normalised, as "0012"
// gives 12.
TEST_F(LinkTestHandlers, EditsShowTheValueInUse) {
  EXPECT_EQ(test_.TakeNetNumber(QStringLiteral("255")), QStringLiteral("255"));
  EXPECT_EQ(test_.TakeNetNumber(QStringLiteral("2550")), QStringLiteral("255"));
  EXPECT_EQ(test_.TakeNetNumber(QString()), QStringLiteral("255"));
  EXPECT_EQ(test_.state().netNumber, 255);

  EXPECT_EQ(test_.TakeStartVariable(QStringLiteral("300")), QStringLiteral("300"));
  EXPECT_EQ(test_.TakeStartVariable(QStringLiteral("-1")), QStringLiteral("300"));
  EXPECT_EQ(test_.TakeStartVariable(QStringLiteral("65536")), QStringLiteral("300"));
  EXPECT_EQ(test_.TakeStartVariable(QStringLiteral("0012")), QStringLiteral("12"));
  EXPECT_EQ(test_.TakeStartVariable(QString()), QStringLiteral("0"));
  EXPECT_EQ(test_.state().startVariable, 0);

  EXPECT_EQ(test_.TakeByteCount(QStringLiteral("1024")), QStringLiteral("1024"));
  EXPECT_EQ(test_.TakeByteCount(QStringLiteral("1025")), QStringLiteral("1024"));
  EXPECT_EQ(test_.TakeByteCount(QStringLiteral("0")), QStringLiteral("1024"));
  EXPECT_EQ(test_.state().byteCount, 1024);
}

TEST_F(LinkTestHandlers, AnyTextLeavesEveryEditInRange) {
  const QStringList texts = {QStringLiteral("-"),
                             QStringLiteral("+"),
                             QStringLiteral("--5"),
                             QStringLiteral(" "),
                             QStringLiteral("4294967297"),
                             QStringLiteral("-4294967295"),
                             QStringLiteral("١٢٣"),
                             QStringLiteral("0x10"),
                             QStringLiteral("\n7"),
                             QStringLiteral("9223372036854775808"),
                             QStringLiteral("-9223372036854775809"),
                             QStringLiteral("65535abc")};
  for (const QString& text : texts) {
    test_.TakeNetNumber(text);
    test_.TakeByteCount(text);
    test_.TakeStartVariable(text);
    EXPECT_GE(test_.state().netNumber, 1) << text.toStdString();
    EXPECT_LE(test_.state().netNumber, 255) << text.toStdString();
    EXPECT_GE(test_.state().byteCount, 1) << text.toStdString();
    EXPECT_LE(test_.state().byteCount, 1024) << text.toStdString();
  }
  // Only "\n7" gives a byte count within 1 to 1024, and nothing after it may replace it; the last
  // text, "65535abc", is too large here but just fits the start variable.
  EXPECT_EQ(test_.state().byteCount, 7);
  EXPECT_EQ(test_.state().startVariable, 65535);
}

TEST_F(LinkTestHandlers, AReadOnAClosedLinkOnlyDisablesTheButton) {
  view_.readEnabled = true;
  test_.SBtnReadClick();
  EXPECT_FALSE(view_.readEnabled);
  EXPECT_TRUE(script().frames.empty());
  EXPECT_TRUE(view_.statuses.empty());
  EXPECT_EQ(test_.grid().RowCount(), 5);
}

TEST_F(LinkTestHandlers, AGoodReadShowsEveryVariable) {
  openLink();
  test_.TakeNetNumber(QStringLiteral("7"));
  test_.TakeStartVariable(QStringLiteral("256"));
  test_.TakeByteCount(QStringLiteral("16"));
  bool enabledDuringRequest = true;
  // Called from within the request, so it sees the button as the user would while the answer is
  // awaited.
  script().controller = [&](const Bytes& frame) {
    enabledDuringRequest = view_.readEnabled;
    return scripted::Answer{0, variableAnswer(frame, 16)};
  };
  test_.SBtnReadClick();

  ASSERT_EQ(script().frames.size(), 1u);
  EXPECT_EQ(script().frames[0], (Bytes{7, 2, 0x00, 0x01, 16, 0}));
  EXPECT_FALSE(enabledDuringRequest);
  EXPECT_TRUE(view_.readEnabled);
  EXPECT_EQ(view_.statuses, (std::vector<QString>{QStringLiteral(" [COM2] Запрос переменных...:  "),
                                                  QStringLiteral(" [COM2] Запрос переменных: Ok")}));
  // Four variables and the header make 5 rows, the same count as before the read, so it takes the
  // cells below to prove that the grid was filled. Row 4 holds variable 256 + 3 = 259.
  ASSERT_EQ(test_.grid().RowCount(), 5);
  EXPECT_EQ(test_.grid().Cell(0, 4), QStringLiteral("    4 :   259 "));
  EXPECT_EQ(test_.grid().Cell(4, 4), QStringLiteral(" 0F0E0D0C "));
  EXPECT_TRUE(boxes_.shown.empty());
}

struct FailedReadCase {
  const char* name;
  scripted::Answer answer;  // response: the data bytes after the head
  // True when the request's own head has to be put in front of the response; false when the
  // response is already the whole answer or stays empty.
  bool withHead;
  const char* status;
};

std::ostream& operator<<(std::ostream& out, const FailedReadCase& c) { return out << c.name; }

class FailedReads : public LinkTestHandlers, public ::testing::WithParamInterface<FailedReadCase> {};

TEST_P(FailedReads, ShowTheirResultAndOneBlankRowWithoutABox) {
  const FailedReadCase& c = GetParam();
  openLink();
  test_.TakeByteCount(QStringLiteral("16"));
  // Sixteen variables to begin with, so that the 2 rows checked later, header and blank row, show
  // that the old values are gone.
  test_.grid().ShowVariables(0, Bytes(64, 1));
  script().controller = [&c](const Bytes& frame) {
    scripted::Answer answer = c.answer;
    if (c.withHead)
      answer.response.insert(answer.response.begin(), frame.begin(), frame.begin() + wire::kObjectDataOffset);
    return answer;
  };
  test_.SBtnReadClick();
  EXPECT_EQ(view_.statuses.back(), QString::fromUtf8(c.status));
  ASSERT_EQ(test_.grid().RowCount(), 2);
  EXPECT_EQ(test_.grid().Cell(0, 1), QStringLiteral(" "));
  EXPECT_TRUE(view_.readEnabled);
  EXPECT_TRUE(boxes_.shown.empty());
}

// The request asks for 16 bytes, so 15 and 17 after the head miss by one each way. The answer for
// another variable has all 16 but belongs to variable 1 while 0 was asked for, and it gets the
// same text. The three-byte answer arrives with result 0, so only the check of the answer itself
// turns it down.
INSTANTIATE_TEST_SUITE_P(
    Answers, FailedReads,
    ::testing::Values(FailedReadCase{"LibraryError", {-13, {}}, false, " [COM2] Запрос переменных: текст ошибки"},
                      FailedReadCase{"OneByteShort",
                                     {0, Bytes(15, 0)},
                                     true,
                                     " [COM2] Запрос переменных: Размер ответа не соответствует запросу"},
                      FailedReadCase{"OneByteLong",
                                     {0, Bytes(17, 0)},
                                     true,
                                     " [COM2] Запрос переменных: Размер ответа не соответствует запросу"},
                      FailedReadCase{"AnotherVariablesAnswer",
                                     {0, wire::objectReadAnswer(wire::objectReadRequest(33, 1, 16), Bytes(16, 0))},
                                     false,
                                     " [COM2] Запрос переменных: Размер ответа не соответствует запросу"},
                      FailedReadCase{"ErrorAnswerOfThreeBytes",
                                     {0, {33, 0x82, 3}},
                                     false,
                                     " [COM2] Запрос переменных: Размер ответа не соответствует запросу"}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// The byte count drops to 8 while the 16 bytes are on their way. The answer is still judged by the
// 16 that were asked for, so it counts as good and fills four rows; 8 stays in the state for the
// next read.
TEST_F(LinkTestHandlers, WhatChangesDuringAReadAppliesToTheNextOne) {
  openLink();
  test_.TakeByteCount(QStringLiteral("16"));
  bool enabledAfterAnEdit = true;
  script().controller = [&](const Bytes& frame) {
    // The library lets the window's events run while it waits.
    test_.TakeByteCount(QStringLiteral("8"));
    enabledAfterAnEdit = view_.readEnabled;
    return scripted::Answer{0, variableAnswer(frame, 16)};
  };
  test_.SBtnReadClick();
  EXPECT_FALSE(enabledAfterAnEdit);
  EXPECT_EQ(view_.statuses.back(), QStringLiteral(" [COM2] Запрос переменных: Ok"));
  EXPECT_EQ(test_.grid().RowCount(), 5);
  EXPECT_EQ(test_.state().byteCount, 8);
  EXPECT_TRUE(view_.readEnabled);
}

}  // namespace
