#pragma once
// The decisions of linktest's link panel that need no library and no window:
// the tool's state, how an edit's text is taken, what the panel shows for an
// open or closed link, and the texts of the status line and the error box.
#include <QString>
#include <cstdint>
#include <optional>

#include "link/zrvclnk_api.h"

namespace linktest {

// What the user set, for the whole run; never saved.
struct LinkTestState {
  int32_t port = 1;            // 0 = COM1
  int32_t netNumber = 33;      // first byte of every request
  uint16_t byteCount = 128;    // bytes to read
  uint16_t startVariable = 0;  // number of the first variable to read
};

struct NumberRange {
  int64_t min;
  int64_t max;
};
inline constexpr NumberRange kNetNumberRange{1, 255};
inline constexpr NumberRange kByteCountRange{1, 1024};
inline constexpr NumberRange kStartVariableRange{0, 65535};

// The number an edit's text holds by the atol rules when it lies in `range`;
// otherwise `current` stays.
int64_t TakeNumber(const QString& text, int64_t current, NumberRange range);

// What the link panel shows, as the library reports the link.
struct LinkPanelLook {
  QString comName;           // " COM2"
  QString openCloseCaption;  // "Закрыть" while open, else "Открыть"
  bool open = false;         // port name on the window colour, settings disabled
  bool readEnabled = false;  // open, and no read under way
};
// `isOpenResult` is what _zrvCL_fIsOpen gave: only 1 means open. While a read
// waits for its answer the library lets the window's events run; the read
// button stays disabled then, whatever refreshes the panel.
LinkPanelLook linkPanelLook(int32_t port, int32_t isOpenResult, bool readUnderWay);

// Result codes of the status line besides 0 and the library's negative codes:
// this one and linklib::kCodeWrongAnswerLength.
inline constexpr int32_t kCodeUnderWay = 1;

// The status line and the error box hold at most this many characters; longer
// texts are cut at the end.
inline constexpr qsizetype kStatusRoom = 1023;
inline constexpr qsizetype kBoxTextRoom = 699;

inline const QString kBoxCaption = QStringLiteral("linktest v1.0");

// " [COM2] " alone without an operation; with one, "Открыть: " and the
// result: "Ok", the library's text for a negative code (asked of `errorText`
// only then), " " while under way, the wrong-length text, or "?".
QString LinkStatusText(int32_t port, int32_t code, const std::optional<QString>& operation,
                       ZrvErr2strFunction errorText);

// "[COM2] " with the library's text for `code` and a line break.
QString TestMessageText(int32_t port, int32_t code, ZrvErr2strFunction errorText);

}  // namespace linktest
