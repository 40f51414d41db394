#pragma once
// A pseudo-terminal pair owned by a test, for what happens before any
// controller answers: opening, exclusive use, a device that goes away.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <QByteArray>

namespace zrvclnk::testing {

class PseudoTerminal {
 public:
  PseudoTerminal() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ >= 0 && (::grantpt(master_) != 0 || ::unlockpt(master_) != 0)) closeMaster();
  }
  ~PseudoTerminal() { closeMaster(); }
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  bool isValid() const { return master_ >= 0; }
  QByteArray devicePath() const { return master_ >= 0 ? QByteArray(::ptsname(master_)) : QByteArray(); }
  int master() const { return master_; }
  void closeMaster() {
    if (master_ >= 0) ::close(master_);
    master_ = -1;
  }

 private:
  int master_ = -1;
};

}  // namespace zrvclnk::testing
