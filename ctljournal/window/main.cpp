/*
 * Runs the journal window inside the guarded call until the event loop ends.
 */
#include <QApplication>

#include "ctljournal/window/journal_window.h"
#include "platform/program_location.h"
#include "widgets/guarded_application.h"
#include "widgets/qt_message_box.h"
#include "widgets/qt_translations.h"

int main(int argc, char** argv) {
  widgets::GuardedApplication application(argc, argv);
  widgets::installRussianQtTexts();
  return widgets::runGuarded([] {
    // The window is given pointers to `boxes` and `recent`, so both are declared before it and
    // destroyed after it.
    widgets::QtMessageBoxes boxes;
    ctljournal::RecentFiles recent = ctljournal::recentFilesOfProgram(platform::currentProgram().dir);
    ctljournal::JournalWindow window(ctljournal::JournalWindowHost{&boxes, &recent, nullptr, nullptr});
    window.show();
    // A journal named on the command line, as a file manager passes it.
    const QStringList arguments = QApplication::arguments();
    // Entry 0 is the program itself; names after the first are ignored.
    if (arguments.size() > 1) window.openJournal(arguments[1]);
    QApplication::exec();
  });
}
