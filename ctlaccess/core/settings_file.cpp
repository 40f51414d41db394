/*
 * Turns the settings file into the program's start state and back again. LoadSettings fills the
 * caller's objects through the references in SettingsTarget and judges each value by itself, so a
 * bad one costs only its own default. SaveSettings writes the same keys of the same section. The
 * order of the journal history lives in the key numbers, File0 first.
 */
#include "ctlaccess/core/settings_file.h"

#include <QDir>
#include <QFileInfo>

#include "link/port_settings.h"
#include "platform/atol_rules.h"
#include "platform/cp1251_qt.h"
#include "platform/ini_file.h"
#include "platform/settings_location.h"

namespace ctlaccess {
namespace {

const QString kSection = QStringLiteral("ZR_UserLink");

QString fileKey(int k) { return QStringLiteral("File%1").arg(k); }

}  // namespace

platform::SettingsPaths SettingsFilePaths(const platform::ProgramLocation& program) {
  const qsizetype dot = program.fileName.lastIndexOf(u'.');
  // The last dot alone ends the name: "a.b.exe" gives "a.b.ini", and a name without a dot is kept
  // whole.
  const QString base = dot < 0 ? program.fileName : program.fileName.left(dot);
  return platform::settingsPaths(program.dir, base + QStringLiteral(".ini"));
}

void LoadSettings(const QString& path, const platform::ProgramLocation& program, const SettingsTarget& target) {
  target.journalHistory.clear();
  target.names = {program.path, program.dir, program.fileName};
  const platform::IniFile ini = platform::IniFile::load(path);

  // "COM1" to "COM16", the ports the link library offers, written as
  // SaveSettings writes them; anything else gives COM2.
  target.context.Port = linklib::portFromName(ini.read(kSection, QStringLiteral("ComPort"), QString())).value_or(1);

  const int64_t netNumber = platform::atolRules(ini.read(kSection, QStringLiteral("IdNet"), QString()));
  // The range is tested on the 64-bit number, before the cast: 257 would otherwise pass as network
  // number 1.
  target.context.NetNumber = wire::isNetNumber(netNumber) ? static_cast<uint8_t>(netNumber) : kDefaultNetNumber;

  const QString sizeValue = ini.read(kSection, QStringLiteral("IGetSize"), QString());
  int64_t item = platform::atolRules(sizeValue);
  // An empty value is tested apart from the number, and an item outside PortionSizes must not
  // reach the indexing below.
  if (sizeValue.isEmpty() || item < 0 || item >= static_cast<int64_t>(PortionSizes.size())) item = kDefaultPortionSizeItem;
  target.link.PortionSizeItem = static_cast<int>(item);
  target.link.PortionSize = PortionSizes[static_cast<std::size_t>(item)];

  // A missing key reads as "?", which leaves the number already in target.link.
  const QString phone = TrimPhoneNumber(ini.read(kSection, QStringLiteral("Phone"), QStringLiteral("?")));
  if (!phone.startsWith(u'?')) target.link.PhoneNumber = phone;

  for (int k = 0; k < kJournalHistoryRoom; ++k) {
    // Gaps close up: File0 and File2 alone give a history of two names.
    const QString name = ini.read(kSection, fileKey(k), QString());
    if (!name.isEmpty()) target.journalHistory.append(name);
  }
}

platform::Expected<platform::Done> SaveSettings(const QString& path, const LinkSettings& link, uint8_t netNumber, const QStringList& journalHistory) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  platform::IniFile ini = platform::IniFile::load(path);
  ini.write(kSection, QStringLiteral("ComPort"), linklib::portName(link.SavedPort));
  ini.write(kSection, QStringLiteral("IdNet"), QString::number(netNumber));
  ini.write(kSection, QStringLiteral("IGetSize"), QString::number(link.PortionSizeItem < 0 ? 0 : link.PortionSizeItem));
  ini.write(kSection, QStringLiteral("Phone"), QStringLiteral("\"%1\"").arg(link.PhoneNumber));
  // A name the file's code page cannot hold would come back as a path that
  // does not exist: it stays in this run's history but is not written.
  int k = 0;
  // k moves only when a name is written: of A, a name that does not fit, and C, File0 gets A and
  // File1 gets C. The first empty name ends the list.
  for (const QString& name : journalHistory) {
    if (name.isEmpty() || k == kJournalHistoryRoom) break;
    if (platform::fitsCp1251(name)) ini.write(kSection, fileKey(k++), name);
  }
  // Blanks the numbers left over, or the tail of a longer list saved earlier would come back at
  // the next start.
  for (; k < kJournalHistoryRoom; ++k) ini.write(kSection, fileKey(k), QString());
  return ini.save(path);
}

}  // namespace ctlaccess
