// Stop requests as console control events: Ctrl+C and Ctrl+Break, the
// console window closed, the user logging off or the system shutting down,
// noted by one handler. Windows ends the program once the handler returns
// from a close, log-off or shutdown, so there the handler waits until the
// program has ended what it did (the StopSignals object goes), within the
// few seconds the system allows.
#include <atomic>
#include <windows.h>

#include "platform/stop_signals.h"
#include "platform/stop_signals_win.h"

namespace platform {
namespace {

std::atomic<StopRequest> firstRequest{StopRequest::None};
HANDLE programEnded = nullptr;

// The codes a POSIX shell gives for SIGINT, SIGTERM and SIGHUP, so that a
// script reads them the same on both systems.
constexpr int kInterruptCode = 130;
constexpr int kTerminateCode = 143;
constexpr int kHangUpCode = 129;

StopRequest requestOf(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT: return StopRequest::Interrupt;
    case CTRL_CLOSE_EVENT: return StopRequest::HangUp;
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT: return StopRequest::Terminate;
    default: return StopRequest::None;
  }
}

}  // namespace

BOOL WINAPI windows::noteStopEvent(DWORD event) {
  const StopRequest request = requestOf(event);
  if (request == StopRequest::None) return FALSE;
  StopRequest none = StopRequest::None;
  firstRequest.compare_exchange_strong(none, request);
  if (request != StopRequest::Interrupt && programEnded != nullptr) {
    ::WaitForSingleObject(programEnded, INFINITE);
  }
  return TRUE;
}

StopSignals::StopSignals() {
  firstRequest = StopRequest::None;
  programEnded = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ::SetConsoleCtrlHandler(windows::noteStopEvent, TRUE);
}

StopSignals::~StopSignals() {
  ::SetConsoleCtrlHandler(windows::noteStopEvent, FALSE);
  if (programEnded != nullptr) ::SetEvent(programEnded);
}

StopRequest StopSignals::received() { return firstRequest.load(); }

int StopSignals::exitCode(StopRequest request) {
  switch (request) {
    case StopRequest::Interrupt: return kInterruptCode;
    case StopRequest::Terminate: return kTerminateCode;
    case StopRequest::HangUp: return kHangUpCode;
    case StopRequest::None: break;
  }
  return 0;
}

}  // namespace platform
