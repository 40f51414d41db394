/*
 * Builds the main window and runs the event loop; a std::exception escaping either is shown to the
 * user, and the exit code is 0 then too.
 */
#include <exception>

#include "ctlaccess/core/main_window.h"
#include "platform/guarded_application.h"
#include "platform/qt_message_box.h"
#include "platform/qt_translations.h"

int main(int argc, char** argv) {
  platform::GuardedApplication application(argc, argv);
  platform::installRussianQtTexts();
  try {
    platform::QtMessageBoxes boxes;
    ctlaccess::TFrmMain window(ctlaccess::MainWindowHost{platform::currentProgram(), &boxes});
    // Not started means that FormCreate could not bind the link library.
    if (!window.started()) return 0;
    ctlaccess::TFrmJHInfo journalInfo;
    window.setJournalInfoWindow(&journalInfo);
    window.show();
    application.exec();
  } catch (const std::exception& error) {
    platform::showException(error.what());
  }
  return 0;
}
