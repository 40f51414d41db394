// Helper processes on Windows. Each starts in a process group of its own,
// so that Ctrl+Break can be sent to it alone (a console's Ctrl+C reaches the
// program, which stops its helpers), and in a job that the system ends with
// this program's last handle to it.
#include <windows.h>

#include "platform/child_process.h"

namespace platform {
namespace {

HANDLE helpersJob() {
  static const HANDLE job = [] {
    const HANDLE made = ::CreateJobObjectW(nullptr, nullptr);
    if (made == nullptr) return made;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    ::SetInformationJobObject(made, JobObjectExtendedLimitInformation, &limits, sizeof limits);
    return made;
  }();
  return job;
}

}  // namespace

void prepareChild(QProcess& process) {
  process.setCreateProcessArgumentsModifier([](QProcess::CreateProcessArguments* arguments) {
    arguments->flags |= CREATE_NEW_PROCESS_GROUP;
  });
}

void childStarted(QProcess& process) {
  const HANDLE job = helpersJob();
  if (job == nullptr) return;
  const HANDLE child = ::OpenProcess(PROCESS_SET_QUOTA | PROCESS_TERMINATE, FALSE,
                                     static_cast<DWORD>(process.processId()));
  if (child == nullptr) return;
  ::AssignProcessToJobObject(job, child);
  ::CloseHandle(child);
}

void askToStop(QProcess& process) {
  ::GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, static_cast<DWORD>(process.processId()));
}

// Windows has no SIGPIPE: a write to a pipe with no reader fails.
void ignoreBrokenPipe() {}

}  // namespace platform
