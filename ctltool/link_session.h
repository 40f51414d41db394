#pragma once
// The commands that talk to a controller, on one ProgramState: the link
// library bound as ctlaccess binds it, the link opened once, each command a
// thin caller of the services' typed operations. A single command opens a
// session for itself; a round's line runs its controllers' tasks on one.
#include <QString>
#include <functional>
#include <memory>

#include "ctlaccess/core/transfer_view.h"
#include "ctltool/results.h"
#include "ctltool/tool_options.h"

namespace ctltool {

class LinkSession {
 public:
  // `link` names the link (port, device, telephone number) and the settings
  // of every command; the transfers show their progress on `view` (none: the
  // progress line on standard error); `tell` hears the notes of a resumable
  // read (going on, starting over, kept), which also go to standard error.
  LinkSession(const ToolOptions& link, ctlaccess::TransferView* view = nullptr,
              std::function<void(const QString&)> tell = {});
  ~LinkSession();
  LinkSession(const LinkSession&) = delete;
  LinkSession& operator=(const LinkSession&) = delete;

  // Binds the link library and opens the link.
  platform::Expected<platform::Done, CommandFailure> open();
  // The command of `command`, with its network number, on the open link; a
  // link whose line was lost is opened anew first.
  CommandOutcome run(const ToolOptions& command);
  // With --stats, the run's statistics on standard error; then the link is
  // closed and the library told the program ends.
  void close();

 private:
  class State;
  std::unique_ptr<State> state_;
};

// A command that talks to a controller, alone on its link.
CommandOutcome RunLinkCommand(const ToolOptions& options);

// How a failure names the link: the port, or what the user gave for it
// (--device PATH, --tcp HOST:PORT, a number dialled on the port).
QString LinkName(const ToolOptions& options);

}  // namespace ctltool
