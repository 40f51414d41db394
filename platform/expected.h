#pragma once
// What an operation came to: its value, or a failure that says why. Every
// layer below the windows reports failures this way, in the shape of
// std::expected: the failure is data the caller has to look at, never a flag
// beside a text to fetch, an empty text meaning success, or an out-parameter.
#include <QString>
#include <type_traits>
#include <utility>
#include <variant>

namespace platform {

// What went wrong with a file, for a program to say in its own words.
enum class FileFault { Other, Exists, CannotCreate, CannotRead, CannotWrite, NotRegular, SymbolicLink };

// Why something on this computer failed: what failed, in words for the user;
// the system's own words for the cause when it gave any; and for a file, the
// fault and the file, so that a program can say it in its own language.
struct Problem {
  Problem(QString words = {}, QString systemReason = {}) : text(std::move(words)), reason(std::move(systemReason)) {}

  QString text;
  QString reason;
  FileFault fault = FileFault::Other;
  QString path;
};

// A problem with the file `path`, its text in English.
Problem fileProblem(FileFault fault, const QString& path, const QString& reason = {});

// The value of an operation that has nothing else to give.
struct Done {
  friend bool operator==(Done, Done) = default;
};

template <typename T, typename E = Problem>
class [[nodiscard]] Expected {
 public:
  Expected(T value) : state_(std::in_place_index<0>, std::move(value)) {}  // NOLINT(google-explicit-constructor)
  Expected(E failure) : state_(std::in_place_index<1>, std::move(failure)) {}  // NOLINT(google-explicit-constructor)
  // A value of a type T is made of (an alternative of a variant T).
  template <typename U>
    requires(std::is_constructible_v<T, U &&> && !std::is_same_v<std::remove_cvref_t<U>, T> &&
             !std::is_same_v<std::remove_cvref_t<U>, E> && !std::is_same_v<std::remove_cvref_t<U>, Expected>)
  Expected(U&& value) : state_(std::in_place_index<0>, std::forward<U>(value)) {}  // NOLINT(google-explicit-constructor)

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }
  const T& value() const { return std::get<0>(state_); }
  T& value() { return std::get<0>(state_); }
  const T& operator*() const { return value(); }
  T& operator*() { return value(); }
  const T* operator->() const { return &value(); }
  T* operator->() { return &value(); }
  const E& failure() const { return std::get<1>(state_); }

 private:
  std::variant<T, E> state_;
};

}  // namespace platform
