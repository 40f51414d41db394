/*
 * The list is read once, at construction, from one path; each add or remove then changes it in
 * memory and writes it whole to the save path, which may be another file.
 */
#include "ctljournal/core/recent_files.h"

#include "platform/ini_file.h"
#include "platform/settings_location.h"

namespace ctljournal {
namespace {

const QString kSection = QStringLiteral("Recent");

QString keyOf(int index) { return QStringLiteral("File%1").arg(index); }

}  // namespace

RecentFiles::RecentFiles(QString readPath, QString savePath) : savePath_(std::move(savePath)) {
  const platform::IniFile ini = platform::IniFile::load(readPath, platform::IniText::Utf8);
  for (int i = 0; i < kRecentFilesKept; ++i) {
    const QString file = ini.read(kSection, keyOf(i), {});
    // Blank slots and repeats are passed over; a repeated file keeps its earlier, more recent
    // place.
    if (!file.isEmpty() && !files_.contains(file)) files_.push_back(file);
  }
}

bool RecentFiles::add(const QString& path) {
  files_.removeAll(path);
  files_.prepend(path);
  while (files_.size() > kRecentFilesKept) files_.removeLast();
  return save();
}

bool RecentFiles::remove(const QString& path) {
  files_.removeAll(path);
  return save();
}

bool RecentFiles::save() const {
  platform::IniFile ini = platform::IniFile::load(savePath_, platform::IniText::Utf8);
  // Every slot is written: past the list's end value(i) is empty, so a list of 3 blanks File3 to
  // File9 and a removed entry does not come back.
  for (int i = 0; i < kRecentFilesKept; ++i) ini.write(kSection, keyOf(i), files_.value(i));
  return ini.save(savePath_).ok();
}

RecentFiles recentFilesOfProgram(const QString& programDir) {
  const platform::SettingsPaths paths = platform::settingsPaths(programDir, QStringLiteral("ctljournal.ini"));
  return RecentFiles(paths.read, paths.save);
}

}  // namespace ctljournal
