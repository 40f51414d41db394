#pragma once
// Loading a journal file: its first 84 bytes must be a header start the
// journal library accepts; a file that passes enters the history.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

#include "ctlaccess/core/program_state.h"
#include "platform/expected.h"
#include "platform/message_box.h"

namespace ctlaccess {

inline constexpr qint64 kJournalHeaderStartSize = 84;

// 0 when the file's header start is a journal's; else non-zero, after its
// message (caption `programPath`). The file is only read, and closed on every
// path.
int32_t CheckJournalFile(const QString& name, platform::MessageBoxes& boxes, const QString& programPath);

// Why a file is no journal to load.
struct JournalFileProblem {
  enum class Fault { CannotOpen, TooSmall, CannotRead, Refused } fault = Fault::CannotOpen;
  int32_t code = 0;  // Refused: the journal library's code
};

// The window's message of a problem with the file `name`, and its box type.
QString JournalFileProblemText(const JournalFileProblem& problem, const QString& name);

// The whole header of a journal file, for its summary: the file is checked
// as CheckJournalFile checks it, and no more than the header's declared
// length is read, from the descriptor the check ran on. A file shorter than
// its header gives what it holds.
platform::Expected<QByteArray, JournalFileProblem> ReadJournalFileHeader(const QString& name);

// 0 on success (the file is then entry 0 of the history), 1 on any failure.
int LoadJournalFile(const QString& name, JournalHistory& history, platform::MessageBoxes& boxes,
                    const QString& programPath);

// The journal button of the journal tab: the open dialog, then
// LoadJournalFile with the chosen name. 0 when a journal was loaded.
int LoadChosenJournalFile(ProgramState& state);

}  // namespace ctlaccess
