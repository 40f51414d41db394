/*
 * Runs the dialog window under an application object built outside the try, so that it still
 * exists when a handler shows an escaped exception; returns 0 either way.
 */
#include <exception>

#include "dlgtest/window/form1.h"
#include "widgets/guarded_application.h"
#include "widgets/qt_message_box.h"
#include "widgets/qt_translations.h"

int main(int argc, char** argv) {
  widgets::GuardedApplication application(argc, argv);
  widgets::installRussianQtTexts();
  try {
    widgets::QtMessageBoxes boxes;
    dlgtest::RunProgram(dlgtest::Form1Host{platform::currentProgram(), &boxes});
  } catch (const std::exception& error) {
    widgets::showException(error.what());
  } catch (...) {
    widgets::showException("");
  }
  return 0;
}
