// The library's Qt is not the host's here (both are static), so its event
// loop is no way to run the host's: that goes through the thread's message
// queue, which every window of the thread shares. A Qt event loop holding back
// input would also keep the host's clicks in a queue only it reads.
#include <windows.h>

#include "zrvclnk/event_pump.h"

namespace zrvclnk {
namespace {

// Messages let run in one pump at most, so that a host that keeps posting
// (a timer of no interval) cannot hold the wait up.
constexpr int kMessagesPerPump = 64;

}  // namespace

bool HostEventPump::active() const { return ::IsGUIThread(FALSE) != FALSE; }

void HostEventPump::pump() {
  // Painting, timers, posted and sent messages run; keyboard and mouse input
  // stays in the queue for the host's own loop after the call returns.
  MSG message;
  for (int taken = 0; taken < kMessagesPerPump; ++taken) {
    if (!::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE | PM_QS_PAINT | PM_QS_POSTMESSAGE | PM_QS_SENDMESSAGE)) {
      return;
    }
    if (message.message == WM_QUIT) {
      // The host's loop ends on it, not this wait.
      ::PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    ::DispatchMessageW(&message);
  }
}

}  // namespace zrvclnk
