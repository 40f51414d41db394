/*
 * Turns escaping exceptions into an error box at two levels: notify guards the delivery of an
 * event, runGuarded the whole body it is given. Both then return normally.
 */
#include "widgets/guarded_application.h"

#include <QMessageBox>
#include <exception>

namespace widgets {

void showException(const char* what) {
  QMessageBox::critical(QApplication::activeWindow(), QApplication::applicationName(), QString::fromLocal8Bit(what));
}

int runGuarded(const std::function<void()>& body) {
  try {
    body();
  } catch (const std::exception& error) {
    showException(error.what());
  } catch (...) {
    // The thrown type is unknown, so there is no message to show.
    showException("");
  }
  return 0;
}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& error) {
    showException(error.what());
  } catch (...) {
    showException("");
  }
  // The handler did not finish, so the event is reported as unhandled.
  return false;
}

}  // namespace widgets
