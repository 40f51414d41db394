// Stop requests as POSIX signals: SIGINT, SIGTERM and SIGHUP noted by one
// handler, which does nothing else.
#include <csignal>

#include "platform/stop_signals.h"

namespace platform {
namespace {

// Zero means that nothing has come, which works because no signal has the number 0. A signal
// handler may write an object of this type at whatever point it interrupts the program.
volatile std::sig_atomic_t firstSignal = 0;

extern "C" void noteStopSignal(int number) {
  // The first signal wins: a SIGTERM after Ctrl+C still reads as Interrupt.
  if (firstSignal == 0) firstSignal = number;
}

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

}  // namespace

StopSignals::StopSignals() {
  // Cleared before the handlers go in; cleared after them, a signal arriving in between would be
  // lost.
  firstSignal = 0;
  struct sigaction action {};
  action.sa_handler = noteStopSignal;
  sigemptyset(&action.sa_mask);
  for (int number : kSignals) ::sigaction(number, &action, nullptr);
}

StopSignals::~StopSignals() {
  for (int number : kSignals) std::signal(number, SIG_DFL);
}

StopRequest StopSignals::received() {
  switch (firstSignal) {
    case SIGINT: return StopRequest::Interrupt;
    case SIGTERM: return StopRequest::Terminate;
    case SIGHUP: return StopRequest::HangUp;
    default: return StopRequest::None;
  }
}

int StopSignals::exitCode(StopRequest request) {
  switch (request) {
    case StopRequest::Interrupt: return 128 + SIGINT;
    case StopRequest::Terminate: return 128 + SIGTERM;
    case StopRequest::HangUp: return 128 + SIGHUP;
    case StopRequest::None: break;
  }
  return 0;
}

}  // namespace platform
