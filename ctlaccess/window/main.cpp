#include "ctlaccess/window/main_window.h"
#include "widgets/guarded_application.h"
#include "widgets/qt_message_box.h"
#include "widgets/qt_translations.h"

int main(int argc, char** argv) {
  widgets::GuardedApplication application(argc, argv);
  widgets::installRussianQtTexts();
  return widgets::runGuarded([] {
    widgets::QtMessageBoxes boxes;
    ctlaccess::TFrmMain window(ctlaccess::MainWindowHost{platform::currentProgram(), &boxes});
    if (!window.started()) return;
    // A child window of the main one: closing the main window ends the
    // program (and runs the shutdown sequence) even while this one is open.
    auto* journalInfo = new ctlaccess::TFrmJHInfo(&window);
    window.setJournalInfoWindow(journalInfo);
    window.show();
    QApplication::exec();
    // However the loop ended, the shutdown sequence runs once (when closing
    // the window ended it, it has run already).
    window.close();
  });
}
