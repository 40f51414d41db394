#pragma once
// The link panel: port choice, open and close, network number, telephone
// number, portion size, statistics and Stop. The core decides; the window only
// shows what LinkPanelLook says and hands in what the user typed.
#include <QString>
#include <array>
#include <cstdint>
#include <functional>

#include "ctlaccess/core/request_transport.h"

namespace ctlaccess {

// The sizes a portion may have, in the order of the portion size list.
inline constexpr std::array<uint16_t, 8> PortionSizes = {16, 32, 64, 128, 256, 512, 1000, 1024};
inline constexpr uint16_t kDefaultPortionSize = 1024;
// The item of kDefaultPortionSize in the list; -1 when a size is none of the list's.
constexpr int PortionSizeItemOf(uint16_t size) {
  for (std::size_t item = 0; item < PortionSizes.size(); ++item) {
    if (PortionSizes[item] == size) return static_cast<int>(item);
  }
  return -1;
}
inline constexpr int kDefaultPortionSizeItem = PortionSizeItemOf(kDefaultPortionSize);
static_assert(kDefaultPortionSizeItem >= 0);
// The list's text of an item: "    16", "  128", "1000", the digits kept in
// one column under a proportional font, where a blank is half a digit wide.
QString PortionSizeItemText(uint16_t size);

inline constexpr int kPhoneNumberRoom = 48;

struct LinkSettings {
  int32_t SavedPort = 1;       // the port the settings file remembers
  QString PhoneNumber;         // empty: a direct line
  int PortionSizeItem = kDefaultPortionSizeItem;  // item of the portion size list; -1 = none chosen
  uint16_t PortionSize = kDefaultPortionSize;
};

// What the panel's controls show.
struct LinkPanelLook {
  QString comName;              // "COM2" or "COM2  [9600]"
  bool openLook = false;        // green name, "Закрыть"
  QString openCloseCaption;
  bool openCloseEnabled = true;
  bool selectEnabled = true;    // port choice and settings
  bool stopShown = false;       // Stop visible and enabled
  bool linkEditsEnabled = true; // network number and portion size
};

LinkPanelLook linkPanelLook(const LinkContext& context);

// The telephone number as typed: blanks and control characters trimmed at
// both ends, at most 48 characters.
QString TrimPhoneNumber(const QString& typed);

class LinkPanel {
 public:
  // `refresh` is RefreshLinkPanel: the window shows the new look (and the
  // journal tab's state).
  LinkPanel(RequestTransport& transport, LinkSettings& settings, std::function<void()> refresh);

  int32_t OpenLink(int32_t port);
  // Opens Port as the open button does, without a box: the library's result;
  // the port opened becomes Port and SavedPort, and IsOpen and Baud show
  // what the library reports.
  int32_t OpenPort();

  void SBtnComSelectClick();
  void SBtnComStateClick();
  void SBtnComSetupClick();
  void SBtnComOpenCloseClick();
  void SBtnComStopClick();
  // Each returns the text its field is to show now.
  QString EdIDNetEnter(const QString& fieldText);
  void CBoxSizeChange(int itemIndex);
  QString EdPhoneKeyPress(char16_t key, const QString& fieldText);
  QString EdPhoneExit(const QString& fieldText);
  QString EdPhoneEnter() const;
  QString ApplyPhoneEntry(const QString& fieldText);

 private:
  QString portContext() const;
  int32_t openPort();
  void rereadPort();

  RequestTransport& transport_;
  LinkContext& context_;
  LinkSettings& settings_;
  const linklib::LinkFunctions& link_;
  std::function<void()> refresh_;
};

}  // namespace ctlaccess
