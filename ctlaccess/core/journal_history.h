#pragma once
// The ten most recent journal files, newest first, no name twice (names
// compare case-sensitively). Saved downloads and loaded files enter it.
#include <QString>
#include <QStringList>
#include <functional>

namespace ctlaccess {

class JournalHistory {
 public:
  // `entries` is the program's history list (the settings file reads and
  // writes it); `changed` lets the window show the new list.
  JournalHistory(QStringList& entries, std::function<void()> changed)
      : entries_(entries), changed_(std::move(changed)) {}

  void AddToJournalHistory(const QString& name);
  int JournalHistoryCount() const { return static_cast<int>(entries_.size()); }
  const QStringList& entries() const { return entries_; }

 private:
  QStringList& entries_;
  std::function<void()> changed_;
};

}  // namespace ctlaccess
