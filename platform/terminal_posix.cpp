/*
 * Asks the system about descriptor 1 or 2: isatty() for the kind, the TIOCGWINSZ request for the
 * width.
 */
#include <sys/ioctl.h>
#include <unistd.h>

#include "platform/terminal.h"

namespace platform {
namespace {

int descriptorOf(StandardStream stream) { return stream == StandardStream::Output ? STDOUT_FILENO : STDERR_FILENO; }

}  // namespace

bool isTerminal(StandardStream stream) { return ::isatty(descriptorOf(stream)) != 0; }

std::optional<int> terminalColumns(StandardStream stream) {
  winsize size{};
  // A terminal whose size was not set reports 0 columns, which counts as unknown.
  if (::ioctl(descriptorOf(stream), TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return std::nullopt;
  return size.ws_col;
}

}  // namespace platform
