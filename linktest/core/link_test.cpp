/*
 * Carries out the clicks and typed values of the link panel and the read test: handlers change
 * state_, call the bound link functions and pass the outcome to the view. The open state is not
 * stored but asked of the library when it is needed. Window events can run inside a read's
 * request, so handlers may be entered while SBtnReadClick is still waiting; readUnderWay_ and its
 * copy of the state keep that read consistent.
 */
#include "linktest/core/link_test.h"

#include <algorithm>

namespace linktest {

// The function table is copied, but boxes and view are held by reference and must outlive this
// object.
LinkTest::LinkTest(const linklib::LinkFunctions& link, platform::MessageBoxes& boxes, LinkTestView& view)
    : link_(link), boxes_(boxes), view_(view) {}

void LinkTest::UpdateLinkPanel() {
  view_.showLinkPanel(linkPanelLook(state_.port, link_.isOpen(state_.port), readUnderWay_));
}

void LinkTest::ShowLinkStatus(int32_t port, int32_t code, const std::optional<QString>& operation) {
  view_.showLinkStatus(LinkStatusText(port, code, operation, link_.err2str));
}

void LinkTest::TestMessageBox(int32_t port, int32_t code) {
  boxes_.show(TestMessageText(port, code, link_.err2str), kBoxCaption, platform::BoxType::Error);
}

// Any result that is not negative closes the current port, even if the same one comes back. The
// close must precede the assignment, since afterwards the old index is gone. A negative result
// leaves port and link as they were.
void LinkTest::BtBtnSelComClick() {
  const int32_t chosen = link_.dlgSetup(ZRV_DLG_PORT_CHOICE, state_.port);
  if (chosen >= 0) {
    link_.close(state_.port);
    state_.port = chosen;
  }
  UpdateLinkPanel();
  ShowLinkStatus(state_.port, kCodeUnderWay, std::nullopt);
}

// Opening port 2 may return 2, which the status line would show as a wrong answer length; limited
// to 0 it reads "Ok". Only negative results bring up the message box.
void LinkTest::SBtnComOpenCloseClick() {
  int32_t code = 0;
  QString operation;
  if (link_.isOpen(state_.port) == 1) {
    link_.close(state_.port);
    operation = kOperationClose;
  } else {
    // Whatever the library reports short of open, the open starts afresh.
    link_.close(state_.port);
    // Any result not negative means open; the library gives the port's index,
    // which is no result code of the status line.
    code = std::min(link_.open(state_.port), 0);
    operation = kOperationOpen;
    if (code < 0) TestMessageBox(state_.port, code);
  }
  UpdateLinkPanel();
  ShowLinkStatus(state_.port, code, operation);
}

void LinkTest::SBtnComStatClick() { link_.dlgSetup(ZRV_DLG_STATISTICS, state_.port); }

void LinkTest::SBtnComSetClick() { link_.dlgSetup(ZRV_DLG_SETTINGS, state_.port); }

// A number outside the range leaves the old one in place, and returning it puts the edit back to
// the value in use.
QString LinkTest::TakeNetNumber(const QString& text) {
  state_.netNumber = static_cast<int32_t>(TakeNumber(text, state_.netNumber, kNetNumberRange));
  UpdateLinkPanel();
  return QString::number(state_.netNumber);
}

QString LinkTest::TakeByteCount(const QString& text) {
  state_.byteCount = static_cast<uint16_t>(TakeNumber(text, state_.byteCount, kByteCountRange));
  UpdateLinkPanel();
  return QString::number(state_.byteCount);
}

QString LinkTest::TakeStartVariable(const QString& text) {
  state_.startVariable = static_cast<uint16_t>(TakeNumber(text, state_.startVariable, kStartVariableRange));
  UpdateLinkPanel();
  return QString::number(state_.startVariable);
}

void LinkTest::SBtnReadClick() {
  if (link_.isOpen(state_.port) == 0) {
    view_.setReadEnabled(false);
    return;
  }
  view_.setReadEnabled(false);
  // Set before the request, because an UpdateLinkPanel during the wait would otherwise enable the
  // button again, and a second read would overwrite answer_.
  readUnderWay_ = true;
  // The library lets the window's events run while it waits: what the user
  // changes meanwhile applies to the next read, not to this one.
  const LinkTestState asked = state_;
  ShowLinkStatus(asked.port, kCodeUnderWay, kOperationReadUnderWay);
  const linklib::VariableAnswer answer = linklib::RequestVariables(
      link_.request, asked.port, static_cast<uint8_t>(asked.netNumber), asked.startVariable, asked.byteCount, answer_);
  ShowLinkStatus(asked.port, answer.code, kOperationRead);
  // answer.data points into answer_, so it is handed on before another read can start. With any
  // other code the grid is cleared, so old values do not stand beside a failed status.
  if (answer.code == 0) {
    grid_.ShowVariables(asked.startVariable, answer.data);
  } else {
    grid_.ClearVariables();
  }
  readUnderWay_ = false;
  view_.setReadEnabled(true);
}

}  // namespace linktest
