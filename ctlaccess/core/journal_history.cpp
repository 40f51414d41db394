#include "ctlaccess/core/journal_history.h"

#include "ctlaccess/core/settings_file.h"

namespace ctlaccess {

void JournalHistory::AddToJournalHistory(const QString& name) {
  if (name.isEmpty()) return;
  const qsizetype found = entries_.indexOf(name);
  if (found != 0) {
    if (found > 0) entries_.removeAt(found);
    entries_.prepend(name);
    while (entries_.size() > kJournalHistoryRoom) entries_.removeLast();
  }
  // Shown again even when nothing changed: the field then shows entry 0 in
  // place of whatever the user picked or typed there.
  changed_();
}

}  // namespace ctlaccess
