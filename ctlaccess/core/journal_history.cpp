#include "ctlaccess/core/journal_history.h"

#include "ctlaccess/core/settings_file.h"

namespace ctlaccess {

void JournalHistory::AddToJournalHistory(const QString& name) {
  if (name.isEmpty()) return;
  const qsizetype found = entries_.indexOf(name);
  if (found == 0) return;
  if (found > 0) entries_.removeAt(found);
  entries_.prepend(name);
  while (entries_.size() > kJournalHistoryRoom) entries_.removeLast();
  changed_();
}

}  // namespace ctlaccess
