#pragma once
// Whether the program's standard output or error is a terminal, and how wide.
#include <optional>

namespace platform {

enum class StandardStream { Output, Error };

bool isTerminal(StandardStream stream);
// The terminal's width in characters; nothing when the stream is no terminal
// or will not say.
std::optional<int> terminalColumns(StandardStream stream);

}  // namespace platform
