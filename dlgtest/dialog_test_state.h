#pragma once
// The one piece of state of the dialog test tool: the port and the mode the
// link library's dialog is called with. Owned by the window, never saved.
#include <QString>
#include <cstdint>

#include "link/zrvclnk_api.h"

namespace dlgtest {

inline constexpr int32_t kLastPortIndex = 3;  // COM4
inline constexpr int32_t kLastDialogMode = ZRV_DLG_TRAFFIC_MONITOR;

struct DialogTestState {
  int32_t portIndex = 0;  // 0 = COM1
  int32_t dialogMode = 0;

  // Each steps on by one and starts again at 0 after the last value.
  void NextPort();
  void NextMode();
};

// The choice as the window shows it: the port as its COM number ("1" to "4"),
// the mode as it is ("0" to "3").
QString PortText(const DialogTestState& state);
QString ModeText(const DialogTestState& state);

}  // namespace dlgtest
