#pragma once
// The settings file ctlaccess.ini: link settings and the journal history,
// read once at start and written once at the end.
#include <QString>
#include <QStringList>

#include "ctlaccess/core/link_panel.h"
#include "platform/expected.h"
#include "platform/program_location.h"
#include "platform/settings_location.h"

namespace ctlaccess {

inline constexpr int kJournalHistoryRoom = 10;

// The program's own folder (with its trailing separator) and file name, as
// LoadSettings records them for captions and the staging file.
struct ProgramNames {
  QString ProgramPath;
  QString ProgramDir;
  QString ProgramFileName;
};

// The settings file of a program: its path with the extension replaced by
// ".ini", beside the program; saved in (and then read from) the user's
// configuration folder when the program's folder cannot be written.
platform::SettingsPaths SettingsFilePaths(const platform::ProgramLocation& program);

struct SettingsTarget {
  ProgramNames& names;
  LinkContext& context;
  LinkSettings& link;
  QStringList& journalHistory;  // most recent first
};

// Missing file, section or key, or a value that does not parse, gives the
// default of that setting; reading never fails.
void LoadSettings(const QString& path, const platform::ProgramLocation& program, const SettingsTarget& target);
// Writes every key, whatever the file held, creating the file's folder when
// needed. False when the file could not be written; the old file is then left
// as it was.
platform::Expected<platform::Done> SaveSettings(const QString& path, const LinkSettings& link, uint8_t netNumber,
                                                const QStringList& journalHistory);

}  // namespace ctlaccess
