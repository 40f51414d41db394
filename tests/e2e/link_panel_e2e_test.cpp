/*
 * Works the window's connection controls and checks the widgets, boxes and link state that follow
 * each click. Two tests look at the outcome of opening and closing the port, the others at whether
 * typed or chosen values reach the emulated controller. Values are set before the port is opened,
 * and the proof is taken from the emulator's log or from how its modem responds.
 */
#include <QFile>

#include "tests/e2e/ctlaccess_fixture.h"

namespace {

using e2e::CtlaccessTest;

class LinkPanelEndToEnd : public CtlaccessTest {};

TEST_F(LinkPanelEndToEnd, OpenAndCloseShowWhatTheLibraryReports) {
  startController({});
  auto& w = window();
  w.SBtnComOpenClose->click();
  EXPECT_TRUE(boxes_.shown.empty());
  EXPECT_EQ(w.state().link.IsOpen, 1);
  EXPECT_EQ(w.SBtnComOpenClose->text(), QStringLiteral("Закрыть"));
  EXPECT_EQ(w.StTComName->palette().color(QPalette::Window), QColor(0, 128, 0));
  EXPECT_EQ(w.StTComName->palette().color(QPalette::WindowText), QColor(Qt::white));
  EXPECT_FALSE(w.SBtnComSelect->isEnabled());
  EXPECT_FALSE(w.SBtnComSetup->isEnabled());
  EXPECT_EQ(w.StTComName->text().left(4), QStringLiteral("COM2"));

  w.SBtnComOpenClose->click();
  EXPECT_EQ(w.state().link.IsOpen, 0);
  EXPECT_EQ(w.SBtnComOpenClose->text(), QStringLiteral("Открыть"));
  EXPECT_NE(w.StTComName->palette().color(QPalette::Window), QColor(0, 128, 0));
  EXPECT_TRUE(w.SBtnComSelect->isEnabled());
}

TEST_F(LinkPanelEndToEnd, AFailedOpenShowsTheLibrarysTextUnderItsPort) {
  ::setenv("ZRVCLNK_COM2", "/dev/nonexistent-serial-port", 1);
  // The line is mapped before the window is first asked for, so the open meets a device that does
  // not exist.
  auto& w = window();
  w.SBtnComOpenClose->click();
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].caption, QStringLiteral("ctlaccess:COM2"));
  EXPECT_EQ(boxes_.shown[0].type, platform::BoxType::Error);
  EXPECT_FALSE(boxes_.shown[0].text.trimmed().isEmpty());
  EXPECT_EQ(w.state().link.IsOpen, 0);
  // Port counts from zero, so 1 is COM2; the failed open leaves the choice as it was.
  EXPECT_EQ(w.state().link.Port, 1);
  EXPECT_EQ(w.SBtnComOpenClose->text(), QStringLiteral("Открыть"));
}

TEST_F(LinkPanelEndToEnd, NetworkNumberAndPortionSizeTakeEffectOnTheWire) {
  startController({QStringLiteral("--net"), QStringLiteral("7"), QStringLiteral("--journal-records"),
                   QStringLiteral("5"), QStringLiteral("--log")});
  auto& w = window();
  w.EdIDNet->setText(QStringLiteral("7"));
  w.CBoxSize->setCurrentIndex(0);
  w.ChcBoxJurHeadOnly->setChecked(true);
  w.SBtnComOpenClose->click();
  w.SBtnJurLink->click();  // the save question is answered No

  ASSERT_EQ(boxes_.shown.size(), 1u) << boxes_.shown[0].text.toStdString();
  EXPECT_EQ(boxes_.shown[0].text, QStringLiteral("Записать журнал в файл"));
  // Every portion asks for 16 bytes: "07 03 00 0B 10 00" opens each request.
  EXPECT_TRUE(emulator_.errorLog().contains(QStringLiteral("07 03 00 0B 10 00"), Qt::CaseInsensitive))
      << emulator_.errorLog().toStdString();
  // The size travels low byte first: 10 00 is 0x0010, or 16, while 00 04 would be 0x0400, or 1024.
  // The second check shows that no request went out with the larger portion.
  EXPECT_FALSE(emulator_.errorLog().contains(QStringLiteral("07 03 00 0B 00 04"), Qt::CaseInsensitive));
}

// The modem reports busy for 555 alone, so one number failing and the other connecting shows that
// the field's text is what gets dialled.
TEST_F(LinkPanelEndToEnd, TheTelephoneNumberIsWhatTheModemDials) {
  startController({QStringLiteral("--modem"), QStringLiteral("--modem-busy"), QStringLiteral("555")});
  auto& w = window();
  w.EdPhone->setText(QStringLiteral(" 555 "));
  // setText() does not send returnPressed, so the signal is emitted by hand, as Enter would do.
  // Its handling trims the spaces around the number.
  emit w.EdPhone->returnPressed();
  EXPECT_EQ(w.EdPhone->text(), QStringLiteral("555"));
  w.SBtnComOpenClose->click();
  ASSERT_EQ(boxes_.shown.size(), 1u) << "a busy number fails the open";
  EXPECT_EQ(boxes_.shown[0].caption, QStringLiteral("ctlaccess:COM2"));
  EXPECT_EQ(w.state().link.IsOpen, 0);

  w.EdPhone->setText(QStringLiteral("8-123"));
  emit w.EdPhone->returnPressed();
  w.SBtnComOpenClose->click();
  // Still the one box from the busy number: the second open added none.
  EXPECT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(w.state().link.IsOpen, 1);
}

}  // namespace
