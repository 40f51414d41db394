// The window's core clicking the link panel's open/close button three times
// (open, close, open), for the tests that run it as a user who is not root:
// prints IsOpen after each click and the text of every box shown, one a line.
// It binds zrvCLNK.so from its own folder; ZRVCLNK_COM2 names the line.
#include <QCoreApplication>
#include <cstdio>

#include "ctlaccess/core/program_state.h"

namespace {

class PrintedBoxes final : public platform::MessageBoxes {
 public:
  platform::BoxAnswer show(const QString& text, const QString&, platform::BoxType) override {
    std::printf("box: %s\n", text.simplified().toUtf8().constData());
    return platform::BoxAnswer::Ok;
  }
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  PrintedBoxes boxes;
  ctlaccess::ProgramState state(ctlaccess::ProgramHost{platform::currentProgram(), &boxes});
  if (!state.Start()) return 1;
  state.link.Port = 1;  // COM2
  for (int click = 0; click < 3; ++click) {
    state.panel().SBtnComOpenCloseClick();
    std::printf("%d\n", state.link.IsOpen);
  }
  state.Shutdown();
  return 0;
}
