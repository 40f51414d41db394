#pragma once
// What an operation with the controller came to: its value, or a failure with
// its class. The window shows a failure the way the program always has; the
// command line maps its class to an exit code; neither has to guess.
#include <QString>
#include <cstdint>
#include <optional>

#include "ctlaccess/core/operation.h"
#include "platform/expected.h"

namespace ctlaccess {

enum class FailureClass {
  Busy,         // another exchange runs: nothing was done
  LinkNotOpen,  // the port is not open, or the link library refused the call
  NoAnswer,     // the controller stayed silent
  Damaged,      // answers came, none of them whole and sound
  LineLost,     // the line or its device went away during the exchange
  Refused,      // the controller refused the request (its error code in `refusal`)
  ShortAnswer,  // fewer bytes than asked for (counts below)
  Stopped,      // the user stopped the exchange
  Local,        // a file or memory on this computer
  Unanswered,   // a question the operation needs was not answered
};

struct Failure {
  Failure() = default;
  explicit Failure(FailureClass failureClass) : kind(failureClass) {}

  FailureClass kind = FailureClass::Local;
  // The link library's code and its text, when the failure came from a request.
  int32_t code = 0;
  QString text;
  // The operation the request was part of, and its port.
  Operation operation = Operation::None;
  int32_t port = 0;
  // The controller's own error code for a refusal (docs/wire-protocol.md).
  int refusal = 0;
  // A short answer: the bytes that came, of how many, and where in its area.
  uint32_t received = 0;
  uint32_t expected = 0;
  std::optional<uint32_t> offset;
  // A file on this computer (Local): what the system said of it.
  platform::Problem file;
};

using platform::Done;

// An operation with the controller: its value, or the failure with its class.
template <typename T>
using Outcome = platform::Expected<T, Failure>;

inline Failure busyFailure() { return Failure{FailureClass::Busy}; }

}  // namespace ctlaccess
