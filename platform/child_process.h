#pragma once
// A program's own helper processes: stopped the way Ctrl+C stops a program,
// so each keeps what came whole, and never outliving the program.
#include <QProcess>

namespace platform {

// Sets `process` up, before it starts, to be stopped by askToStop() and to
// stop when this program ends, however it ends.
void prepareChild(QProcess& process);
// Once `process` has started: what else tying it to this program needs.
void childStarted(QProcess& process);
// Asks a started `process` to stop as Ctrl+C asks.
void askToStop(QProcess& process);
// A reader of this program's output that went away ends no write with a
// signal; the write fails and the program goes on.
void ignoreBrokenPipe();

}  // namespace platform
