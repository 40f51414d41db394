#pragma once
// The journals opened last, most recent first, kept in ctljournal.ini.
#include <QString>
#include <QStringList>

namespace ctljournal {

inline constexpr int kRecentFilesKept = 10;

class RecentFiles {
 public:
  // The list kept in the settings file at `settings` (read from `readPath`,
  // saved to `savePath`); a missing or unreadable file gives an empty list.
  RecentFiles(QString readPath, QString savePath);

  const QStringList& files() const { return files_; }
  // Puts `path` first (once only) and saves the list; false when it could
  // not be saved.
  bool add(const QString& path);
  // Takes `path` out of the list, as when it could not be opened.
  bool remove(const QString& path);

 private:
  bool save() const;

  QString savePath_;
  QStringList files_;
};

// The settings file of the program at `programDir`, as the other programs
// place theirs.
RecentFiles recentFilesOfProgram(const QString& programDir);

}  // namespace ctljournal
