#pragma once
// Reading a controller's journal (its header area, then its data area) into a
// journal file, and the journal tab's lines about the journal saved last.
#include <QString>
#include <cstdint>

#include "ctlaccess/journal/journal_history.h"
#include "ctlaccess/journal/transfer.h"

namespace ctlaccess {

struct LastJournal {
  QString LastJournalFile;
  uint32_t LastJournalHeaderSize = 0;
  uint32_t LastJournalDataSize = 0;  // 0 when only the header was read
};

// What the journal tab shows about the last journal, and whether its controls
// are enabled (only while no exchange runs).
struct JournalStateLook {
  QString fileText;
  QString sizeText;
  bool controlsEnabled = true;
};
JournalStateLook ShowJournalState(const LastJournal& last, const LinkContext& context);

// The download behind the journal button.
void SBtnJurLinkClick(Transfer& transfer, bool headOnly, LastJournal& last, JournalHistory& history);

}  // namespace ctlaccess
