/*
 * Holds the host's windows aside for the length of a modal run: exec() takes them, done() gives
 * them back before hiding.
 */
#include "zrvclnk/dialogs/host_windows.h"

namespace zrvclnk::dialogs {

HostModalDialog::HostModalDialog() : QDialog(hostParent()), host_(hostActiveWindow()) {}

HostModalDialog::~HostModalDialog() = default;

int HostModalDialog::exec() {
  aside_ = std::make_unique<HostWindowsAside>();
  const int result = QDialog::exec();
  aside_.reset();
  return result;
}

void HostModalDialog::done(int result) {
  // Null when done() is called outside exec().
  if (aside_) aside_->giveBack();
  QDialog::done(result);
}

void HostModalDialog::setVisible(bool visible) {
  QDialog::setVisible(visible);
  if (visible) keepOver(this, host_);
}

}  // namespace zrvclnk::dialogs
