/*
 * Checks the link panel in two ways: what it shows for a given LinkContext, and what its handlers
 * do to the context, the settings and the link library. The first needs only linkPanelLook and a
 * table of cases. The second runs a real LinkPanel and RequestTransport over a scripted library,
 * which returns the results a test sets and records the calls it gets. Message boxes are scripted
 * too, so a test reads their caption and text instead of waiting for a user.
 */
#include <gtest/gtest.h>

#include "ctlaccess/core/link_panel.h"
#include "tests/support/scripted_link.h"
#include "tests/support/scripted_prompts.h"

namespace {

using namespace ctlaccess;

struct LookCase {
  int32_t port;
  uint32_t baud;
  int32_t isOpen;
  int32_t busy;
  const char* comName;
  bool openLook, openCloseEnabled, selectEnabled, stopShown;
};

// Lets GoogleTest print a failing case by its port name and flags instead of as raw bytes.
std::ostream& operator<<(std::ostream& out, const LookCase& c) { return out << c.comName << c.isOpen << c.busy; }

class LinkControlsLook : public ::testing::TestWithParam<LookCase> {};

TEST_P(LinkControlsLook, FollowsTheLinkContext) {
  const LookCase& c = GetParam();
  LinkContext context;
  context.Port = c.port;
  context.Baud = c.baud;
  context.IsOpen = c.isOpen;
  context.Busy = c.busy;
  const LinkPanelLook look = linkPanelLook(context);
  EXPECT_EQ(look.comName, QString::fromLatin1(c.comName));
  EXPECT_EQ(look.openLook, c.openLook);
  EXPECT_EQ(look.openCloseCaption, c.openLook ? QStringLiteral("Закрыть") : QStringLiteral("Открыть"));
  EXPECT_EQ(look.openCloseEnabled, c.openCloseEnabled);
  // The edits are expected to follow the Open/Close button in every case, so LookCase has no
  // column of their own for them.
  EXPECT_EQ(look.linkEditsEnabled, c.openCloseEnabled);
  EXPECT_EQ(look.selectEnabled, c.selectEnabled);
  EXPECT_EQ(look.stopShown, c.stopShown);
}

// Ports count from 0, so 3 is COM4, and a baud of 0 leaves the rate out of the name. Busy alone
// disables Open/Close and shows Stop; an open port alone disables the port choice. The last case,
// busy but not open, keeps the two rules apart.
INSTANTIATE_TEST_SUITE_P(Cases, LinkControlsLook,
                         ::testing::Values(LookCase{3, 19200, 0, 0, "COM4  [19200]", false, true, true, false},
                                           LookCase{3, 0, 0, 0, "COM4", false, true, true, false},
                                           LookCase{0, 0, 1, 0, "COM1", true, true, false, false},
                                           LookCase{1, 0, 1, 1, "COM2", true, false, false, true},
                                           LookCase{1, 0, 0, 1, "COM2", false, false, true, true}));

// Members are built in the order they are declared, not in that of the initializer list: what
// transport_ and panel_ are given has to stand above them. The policy's pause does nothing, so no
// test waits.
class LinkPanelTest : public ::testing::Test {
 protected:
  LinkPanelTest()
      : functions_(scripted::functions()),
        policy_(boxes_, QStringLiteral("ctlaccess"), [](int) {}),
        transport_(context_, TransportHost{&functions_, &boxes_, &pending_, &policy_, QStringLiteral("ctlaccess")}),
        panel_(transport_, settings_, [this] { ++refreshes_; }) {
    // The script outlives a single test; without this reset, calls and results set by one test
    // would show up in the next.
    scripted::script() = {};
  }

  LinkContext context_;
  LinkSettings settings_;
  linklib::LinkFunctions functions_;
  testsupport::ScriptedMessageBoxes boxes_;
  BoxExchangePolicy policy_;
  testsupport::CountingPendingMessages pending_;
  RequestTransport transport_;
  int refreshes_ = 0;
  LinkPanel panel_;
};

TEST_F(LinkPanelTest, NetworkNumberOutsideItsRangeIsNotTaken) {
  // The cases run in order on one panel, and a refused entry is answered with the number still in
  // force: 33 from the start, then 12 for "-5" because " 12x" was taken just before. Leading
  // blanks, a plus sign and trailing letters are accepted.
  const std::pair<const char*, int> cases[] = {{"0", 33}, {"251", 33}, {"", 33}, {"abc", 33},
                                               {"250", 250}, {" 12x", 12}, {"-5", 12}, {"+7", 7}};
  for (const auto& [typed, expected] : cases) {
    EXPECT_EQ(panel_.EdIDNetEnter(QString::fromLatin1(typed)), QString::number(expected)) << typed;
    EXPECT_EQ(context_.NetNumber, expected) << typed;
  }
  // One refresh for each of the eight entries, refused ones included.
  EXPECT_EQ(refreshes_, 8);
}

TEST_F(LinkPanelTest, TelephoneNumberIsTrimmedAndCutTo48) {
  EXPECT_EQ(panel_.EdPhoneExit(QStringLiteral(" 123 ")), QStringLiteral("123"));
  EXPECT_EQ(settings_.PhoneNumber, QStringLiteral("123"));
  const QString sixty = QString(60, u'7');
  EXPECT_EQ(panel_.EdPhoneExit(sixty), QString(48, u'7'));
  EXPECT_EQ(panel_.EdPhoneKeyPress(u'\r', QStringLiteral("\t8 (495) 1\n")), QStringLiteral("8 (495) 1"));
  // Any other key hands the text back untrimmed and leaves the stored number alone, as the next
  // line confirms.
  EXPECT_EQ(panel_.EdPhoneKeyPress(u'5', QStringLiteral(" 99 ")), QStringLiteral(" 99 ")) << "only Enter applies";
  EXPECT_EQ(settings_.PhoneNumber, QStringLiteral("8 (495) 1"));
  EXPECT_EQ(panel_.EdPhoneEnter(), QStringLiteral("8 (495) 1"));
  EXPECT_EQ(refreshes_, 0);
}

TEST_F(LinkPanelTest, PortionSizeFollowsTheChosenItem) {
  panel_.CBoxSizeChange(6);
  EXPECT_EQ(settings_.PortionSize, 1000);
  // An index of -1 chooses nothing, so both the size and the item of the last real choice must
  // stay.
  panel_.CBoxSizeChange(-1);
  EXPECT_EQ(settings_.PortionSize, 1000);
  EXPECT_EQ(settings_.PortionSizeItem, 6);
}

TEST_F(LinkPanelTest, StopWhileIdleOnlyRefreshes) {
  panel_.SBtnComStopClick();
  EXPECT_EQ(context_.Busy, 0);
  EXPECT_EQ(refreshes_, 1);
  context_.Busy = 1;
  panel_.SBtnComStopClick();
  EXPECT_EQ(context_.Busy, 0);
}

TEST_F(LinkPanelTest, OpeningTakesThePortTheLibraryOpenedAndPassesThePhone) {
  settings_.PhoneNumber = QStringLiteral("8-495");
  // The library answers with a port other than the one asked for: open(1) is called, 3 comes back,
  // and 3 must be the port in use, the one saved and the one closed later.
  scripted::script().openResult = 3;
  scripted::script().baud = 19200;
  panel_.SBtnComOpenCloseClick();
  // The order counts here: the telephone number has to reach the library before the port is
  // opened.
  EXPECT_EQ(scripted::script().calls, (std::vector<std::string>{"setPhone(1)", "open(1)"}));
  EXPECT_EQ(scripted::script().lastPhone, "8-495");
  EXPECT_EQ(context_.Port, 3);
  EXPECT_EQ(settings_.SavedPort, 3);
  EXPECT_EQ(context_.IsOpen, 1);
  EXPECT_EQ(context_.Baud, 19200u);
  EXPECT_TRUE(boxes_.shown.empty());

  panel_.SBtnComOpenCloseClick();  // open now: closes
  EXPECT_EQ(scripted::script().calls.back(), "close(3)");
  EXPECT_EQ(context_.IsOpen, 0);
}

TEST_F(LinkPanelTest, AFailedOpenShowsTheLibraryTextAndKeepsThePort) {
  // A negative result is an error code, not a port, so neither Port nor SavedPort may take it
  // over.
  scripted::script().openResult = -4;
  panel_.SBtnComOpenCloseClick();
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].caption, QStringLiteral("ctlaccess:COM2"));
  EXPECT_EQ(boxes_.shown[0].text, QStringLiteral("текст ошибки"));
  EXPECT_EQ(context_.Port, 1);
  EXPECT_EQ(settings_.SavedPort, 1);
  EXPECT_EQ(context_.IsOpen, 0);
}

TEST_F(LinkPanelTest, ChoosingAPortDoesNotChangeTheSavedPort) {
  scripted::script().dlgSetupResult = 5;
  panel_.SBtnComSelectClick();
  // The dialog gets the old port, 1; its result, 5, becomes the port in use, while SavedPort
  // changes only on opening.
  EXPECT_EQ(scripted::script().calls.back(), "dlgSetup(1,1)");
  EXPECT_EQ(context_.Port, 5);
  EXPECT_EQ(settings_.SavedPort, 1);
  EXPECT_EQ(refreshes_, 1);
}

TEST_F(LinkPanelTest, StatisticsErrorAndSetupBaud) {
  scripted::script().dlgSetupResult = -9;
  panel_.SBtnComStateClick();
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].caption, QStringLiteral("ctlaccess:COM2"));

  // The scripted dialog result is still -9 here, and the line rate is expected to be read again
  // all the same.
  scripted::script().baud = 4800;
  panel_.SBtnComSetupClick();
  EXPECT_EQ(scripted::script().calls.back(), "dlgSetup(0,1)");
  EXPECT_EQ(context_.Baud, 4800u);
}

}  // namespace
