/*
 * Ties helpers to this program with the kernel's parent-death signal, SIGINT, which each child
 * requests for itself between fork and exec.
 */
#include <csignal>
#include <sys/prctl.h>

#include "platform/child_process.h"

namespace platform {

void prepareChild(QProcess& process) {
  process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGINT); });
}

void childStarted(QProcess&) {}

void askToStop(QProcess& process) { ::kill(static_cast<pid_t>(process.processId()), SIGINT); }

void ignoreBrokenPipe() { std::signal(SIGPIPE, SIG_IGN); }

}  // namespace platform
