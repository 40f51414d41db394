#pragma once
// Reading a controller's journal (its header area, then its data area) into a
// journal file, and the journal tab's lines about the journal saved last.
#include <QString>
#include <cstdint>

#include "ctlaccess/core/program_state.h"

namespace ctlaccess {

// What the journal tab shows about the last journal, and whether its controls
// are enabled (only while no exchange runs).
struct JournalStateLook {
  QString fileText;
  QString sizeText;
  bool controlsEnabled = true;
};
JournalStateLook journalStateLook(const LastJournal& last, const LinkContext& context);

// The download behind the journal button.
void SBtnJurLinkClick(ProgramState& state, bool headOnly);

}  // namespace ctlaccess
