/*
 * Turns clicks and typed text of the link panel into calls of the link library and changes of the
 * shared LinkContext and LinkSettings. The button handlers call refresh_ last, and linkPanelLook
 * then derives what the controls show from the context alone. IsOpen and Baud are copies of what
 * the library reports, so they are read again after steps that may change them.
 */
#include "ctlaccess/core/link_panel.h"

#include <algorithm>

#include "link/port_settings.h"
#include "platform/atol_rules.h"
#include "platform/cp1251_qt.h"

namespace ctlaccess {

LinkPanelLook linkPanelLook(const LinkContext& context) {
  LinkPanelLook look;
  look.comName = context.Baud == 0 ? linklib::portName(context.Port)
                                   : QStringLiteral("%1  [%2]").arg(linklib::portName(context.Port)).arg(context.Baud);
  look.openLook = context.IsOpen != 0;
  look.openCloseCaption = look.openLook ? QStringLiteral("Закрыть") : QStringLiteral("Открыть");
  look.selectEnabled = !look.openLook;
  const bool busy = context.Busy != 0;
  look.openCloseEnabled = !busy;
  look.linkEditsEnabled = !busy;
  look.stopShown = busy;
  return look;
}

QString PortionSizeItemText(uint16_t size) {
  const QString digits = QString::number(size);
  constexpr qsizetype kWidest = 4;
  // Two blanks for each missing digit: 16 lacks two of four digits and gets four blanks, 1024 gets
  // none. The max keeps a number longer than four digits from asking for a negative count.
  return QString(2 * std::max<qsizetype>(kWidest - digits.size(), 0), u' ') + digits;
}

QString TrimPhoneNumber(const QString& typed) {
  auto isTrimmed = [](QChar c) { return c == u' ' || c.category() == QChar::Other_Control; };
  qsizetype begin = 0;
  qsizetype end = typed.size();
  while (begin < end && isTrimmed(typed[begin])) ++begin;
  while (end > begin && isTrimmed(typed[end - 1])) --end;
  // The cut comes after the trimming, so leading blanks use up none of the 48 places. Text of
  // blanks alone arrives with begin == end and gives an empty string.
  return typed.mid(begin, std::min<qsizetype>(end - begin, kPhoneNumberRoom));
}

LinkPanel::LinkPanel(RequestTransport& transport, LinkSettings& settings, std::function<void()> refresh)
    : transport_(transport),
      context_(transport.context()),
      settings_(settings),
      link_(*transport.host().link),
      refresh_(std::move(refresh)) {}

QString LinkPanel::portContext() const { return linklib::portName(context_.Port); }

int32_t LinkPanel::OpenLink(int32_t port) {
  // Handed over before every open, an empty number included, so a number changed since the last
  // open counts for this one.
  link_.setPhone(port, platform::toCp1251(settings_.PhoneNumber).constData());
  return link_.open(port);
}

void LinkPanel::SBtnComSelectClick() {
  context_.Port = link_.dlgSetup(ZRV_DLG_PORT_CHOICE, context_.Port);
  refresh_();
}

void LinkPanel::SBtnComStateClick() {
  const int32_t result = link_.dlgSetup(ZRV_DLG_STATISTICS, context_.Port);
  if (result < 0) transport_.ShowLinkError(result, portContext());
  refresh_();
}

void LinkPanel::SBtnComSetupClick() {
  link_.dlgSetup(ZRV_DLG_SETTINGS, context_.Port);
  context_.Baud = link_.paramBaud(context_.Port);
  refresh_();
}

int32_t LinkPanel::openPort() {
  const int32_t result = OpenLink(context_.Port);
  // Zero or more is the port opened, 0 being COM1. A negative result is an error and leaves Port
  // and SavedPort as they were.
  if (result >= 0) {
    settings_.SavedPort = result;
    context_.Port = result;
    context_.IsOpen = 1;
  }
  return result;
}

void LinkPanel::rereadPort() {
  context_.IsOpen = link_.isOpen(context_.Port);
  context_.Baud = link_.paramBaud(context_.Port);
}

int32_t LinkPanel::OpenPort() {
  const int32_t result = openPort();
  rereadPort();
  return result;
}

void LinkPanel::SBtnComOpenCloseClick() {
  // Asked anew because this value decides between closing and opening, and the stored copy may be
  // out of date.
  context_.IsOpen = link_.isOpen(context_.Port);
  if (context_.IsOpen != 0) {
    link_.close(context_.Port);
  } else if (const int32_t result = openPort(); result < 0) {
    transport_.ShowLinkError(result, portContext());
  }
  rereadPort();
  refresh_();
}

void LinkPanel::SBtnComStopClick() {
  StopExchange(context_);
  refresh_();
}

QString LinkPanel::EdIDNetEnter(const QString& fieldText) {
  // A number outside the range changes nothing, and the returned text puts the number in force
  // back into the field.
  const int64_t number = platform::atolRules(fieldText);
  if (wire::isNetNumber(number)) context_.NetNumber = static_cast<uint8_t>(number);
  refresh_();
  return QString::number(context_.NetNumber);
}

void LinkPanel::CBoxSizeChange(int itemIndex) {
  // A list without a selected item reports -1; the stored size then stays.
  if (itemIndex < 0 || itemIndex >= static_cast<int>(PortionSizes.size())) return;
  settings_.PortionSizeItem = itemIndex;
  settings_.PortionSize = PortionSizes[static_cast<std::size_t>(itemIndex)];
}

QString LinkPanel::EdPhoneKeyPress(char16_t key, const QString& fieldText) {
  return key == u'\r' ? ApplyPhoneEntry(fieldText) : fieldText;
}

QString LinkPanel::EdPhoneExit(const QString& fieldText) { return ApplyPhoneEntry(fieldText); }

QString LinkPanel::EdPhoneEnter() const { return settings_.PhoneNumber; }

QString LinkPanel::ApplyPhoneEntry(const QString& fieldText) {
  settings_.PhoneNumber = TrimPhoneNumber(fieldText);
  return settings_.PhoneNumber;
}

}  // namespace ctlaccess
