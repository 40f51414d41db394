#pragma once
// ctltool's commands, each a thin caller of the services of ctlaccess on one
// ProgramState, printing what the window would show.
#include <QStringList>
#include <QTextStream>
#include <memory>

#include "ctlaccess/core/transfer_view.h"
#include "ctltool/tool_options.h"

namespace ctltool {

// Runs the command of `options` and gives its exit code. Results go to `out`,
// problems to standard error, one line each.
int RunTool(const ToolOptions& options, QTextStream& out);

class Session;

// One link opened once for several commands in turn, as a round serves the
// controllers of one line.
class LinkSession {
 public:
  // `link` names the link (port, device, telephone number) and the settings
  // of every command; the commands' results go to `out`, the transfers'
  // progress to `view`.
  LinkSession(const ToolOptions& link, QTextStream& out, ctlaccess::TransferView& view);
  ~LinkSession();
  LinkSession(const LinkSession&) = delete;
  LinkSession& operator=(const LinkSession&) = delete;

  // Opens the link: ExitDone, or the exit code with the problem told.
  int open();
  // The command of `command`, with its network number, on the open link; a
  // link whose line was lost is opened anew first. Its exit code.
  int run(const ToolOptions& command);
  // What was told on standard error since the last call: the failures, and
  // the notes of a resumable read (going on, starting over, kept).
  QStringList takeProblems();
  QStringList takeNotes();
  // Ctrl+C has stopped what ran.
  bool interrupted() const;
  void close();

 private:
  std::unique_ptr<Session> session_;
};

}  // namespace ctltool
