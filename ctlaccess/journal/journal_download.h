#pragma once
// Reading a controller's journal (its header area, then its data area) into a
// journal file, and the journal tab's lines about the journal saved last.
#include <QString>
#include <cstdint>

#include "ctlaccess/core/program_state.h"
#include "ctlaccess/transfer/transfer.h"

namespace ctlaccess {

// What the journal tab shows about the last journal, and whether its controls
// are enabled (only while no exchange runs).
struct JournalStateLook {
  QString fileText;
  QString sizeText;
  bool controlsEnabled = true;
};
JournalStateLook journalStateLook(const LastJournal& last, const LinkContext& context);

// The sizes of a controller's journal areas, as the download reads them.
struct JournalSizes {
  uint32_t headerSize = 0;
  uint32_t dataSize = 0;  // 0, and not asked, when only the header is read
};

// The journal read into `sink`: its header area, then (unless `headOnly`) its
// data area. `sizes` holds the sizes once they are known, whatever follows.
Outcome<TransferDone> ReadJournal(ProgramState& state, bool headOnly, TransferSink& sink, JournalSizes& sizes);

// The download behind the journal button.
void SBtnJurLinkClick(ProgramState& state, bool headOnly);

}  // namespace ctlaccess
