/*
 * Runs the link test's single window on the event loop. A failed binding ends the program before
 * the window is shown, an exception reaching main goes to widgets::showException, and the exit
 * code is 0 in each case.
 */
#include <exception>

#include "linktest/window/main_window.h"
#include "widgets/guarded_application.h"
#include "widgets/qt_message_box.h"
#include "widgets/qt_translations.h"

int main(int argc, char** argv) {
  widgets::GuardedApplication application(argc, argv);
  widgets::installRussianQtTexts();
  try {
    widgets::QtMessageBoxes boxes;
    linktest::TFrmMain window(linktest::MainWindowHost{platform::currentProgram(), &boxes});
    if (!window.started()) return 0;
    window.show();
    application.exec();
  } catch (const std::exception& error) {
    widgets::showException(error.what());
  } catch (...) {
    widgets::showException("");
  }
  return 0;
}
