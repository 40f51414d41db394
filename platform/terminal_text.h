#pragma once
// Texts that came from a controller or a file, made safe to print for a
// terminal: such a text must never move the cursor, clear the screen, set
// the window's title or start a line of its own.
#include <QString>
#include <string>
#include <string_view>

namespace platform {

// `text` with each control character replaced by U+FFFD: the C0 characters
// (escape, bell, line breaks), DEL and the C1 characters, which terminals
// may take as the start of an escape sequence too. A horizontal tab stays:
// printed columns are separated by it.
QString terminalText(const QString& text);
// Lines of UTF-8 text made safe the same way, the line breaks ("\n" and
// "\r\n") kept.
std::string terminalLines(std::string_view utf8);

}  // namespace platform
