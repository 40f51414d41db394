#pragma once
// What an operation with the controller came to: its value, or a failure with
// its class. The window shows a failure the way the program always has; the
// command line maps its class to an exit code; neither has to guess.
#include <QString>
#include <cstdint>
#include <optional>
#include <utility>
#include <variant>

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
  // The operation name the request carried ("Чтение FLASH"), and its port.
  QString operation;
  int32_t port = 0;
  // The controller's own error code for a refusal (docs/wire-protocol.md).
  int refusal = 0;
  // A short answer: the bytes that came, of how many, and where in its area.
  uint32_t received = 0;
  uint32_t expected = 0;
  std::optional<uint32_t> offset;
};

// The value of an operation that has nothing else to give.
struct Done {
  friend bool operator==(Done, Done) = default;
};

template <typename T>
class [[nodiscard]] Outcome {
 public:
  Outcome(T value) : state_(std::move(value)) {}  // NOLINT(google-explicit-constructor): a value is an outcome
  Outcome(Failure failure) : state_(std::move(failure)) {}  // NOLINT(google-explicit-constructor)

  bool ok() const { return std::holds_alternative<T>(state_); }
  explicit operator bool() const { return ok(); }
  const T& value() const { return std::get<T>(state_); }
  T& value() { return std::get<T>(state_); }
  const T& operator*() const { return value(); }
  const T* operator->() const { return &value(); }
  const Failure& failure() const { return std::get<Failure>(state_); }

 private:
  std::variant<T, Failure> state_;
};

inline Failure busyFailure() { return Failure{FailureClass::Busy}; }

}  // namespace ctlaccess
