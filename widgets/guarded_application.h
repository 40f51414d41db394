#pragma once
#include <QApplication>
#include <functional>

namespace widgets {

// An application that shows an exception escaping an event handler in an
// error box and goes on, instead of ending the program.
class GuardedApplication final : public QApplication {
 public:
  using QApplication::QApplication;
  bool notify(QObject* receiver, QEvent* event) override;
};

// The standard display of an exception: an error box with its message.
void showException(const char* what);

// The entry point's guard: runs `body`; an exception of any type escaping it
// is shown with showException. The program's result is 0 either way.
int runGuarded(const std::function<void()>& body);

}  // namespace widgets
