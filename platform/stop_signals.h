#pragma once
// The requests to stop that reach a program from outside: Ctrl+C, a kill
// (SIGTERM), a terminal closed under it (SIGHUP). While a StopSignals object
// lives, none of them ends the program at once: each is noted, and the
// program ends what it does the way Stop ends it, keeping what came whole.
// One object at a time; the system's defaults come back when it goes.

namespace platform {

enum class StopRequest {
  None,
  Interrupt,  // Ctrl+C
  Terminate,  // a kill, or the system shutting down
  HangUp,     // the terminal went away
};

class StopSignals {
 public:
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // The first request that came, if any.
  static StopRequest received();
  // The exit code a shell gives a program that such a request ended: 128
  // and the signal's number.
  static int exitCode(StopRequest request);
};

}  // namespace platform
