#pragma once
// The console control handler that StopSignals installs on Windows, named
// so that a test can deliver an event the way Windows does, on a thread of
// its own (Wine sends none to a program without a console).
#include <windows.h>

namespace platform::windows {

BOOL WINAPI noteStopEvent(DWORD event);

}  // namespace platform::windows
