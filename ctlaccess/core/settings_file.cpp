#include "ctlaccess/core/settings_file.h"

#include "platform/atol_rules.h"
#include "platform/ini_file.h"
#include "platform/settings_location.h"

namespace ctlaccess {
namespace {

const QString kSection = QStringLiteral("ZR_UserLink");

QString fileKey(int k) { return QStringLiteral("File%1").arg(k); }

}  // namespace

QString SettingsFilePath(const platform::ProgramLocation& program) {
  const qsizetype dot = program.fileName.lastIndexOf(u'.');
  const QString base = dot < 0 ? program.fileName : program.fileName.left(dot);
  return platform::settingsFilePath(program.dir, base + QStringLiteral(".ini"));
}

void LoadSettings(const QString& path, const platform::ProgramLocation& program, const SettingsTarget& target) {
  target.journalHistory.clear();
  target.names = {program.path, program.dir, program.fileName};
  const platform::IniFile ini = platform::IniFile::load(path);

  const QString comPort = ini.read(kSection, QStringLiteral("ComPort"), QString());
  if (comPort.size() == 4 && comPort.startsWith(QStringLiteral("COM"))) {
    const char16_t digit = comPort[3].unicode();
    target.context.Port = (digit >= u'1' && digit <= u'4') ? digit - u'1' : 1;
  }

  const int64_t netNumber = platform::atolRules(ini.read(kSection, QStringLiteral("IdNet"), QString()));
  target.context.NetNumber = (netNumber >= 1 && netNumber <= 250) ? static_cast<uint8_t>(netNumber) : kDefaultNetNumber;

  const QString sizeValue = ini.read(kSection, QStringLiteral("IGetSize"), QString());
  int64_t item = platform::atolRules(sizeValue);
  if (sizeValue.isEmpty() || item < 0 || item >= static_cast<int64_t>(PortionSizes.size())) item = 7;
  target.link.PortionSizeItem = static_cast<int>(item);
  target.link.PortionSize = PortionSizes[static_cast<std::size_t>(item)];

  const QString phone = TrimPhoneNumber(ini.read(kSection, QStringLiteral("Phone"), QStringLiteral("?")));
  if (!phone.startsWith(u'?')) target.link.PhoneNumber = phone;

  for (int k = 0; k < kJournalHistoryRoom; ++k) {
    const QString name = ini.read(kSection, fileKey(k), QString());
    if (!name.isEmpty()) target.journalHistory.append(name);
  }
}

bool SaveSettings(const QString& path, const LinkSettings& link, uint8_t netNumber, const QStringList& journalHistory) {
  platform::IniFile ini = platform::IniFile::load(path);
  ini.write(kSection, QStringLiteral("ComPort"), QStringLiteral("COM%1").arg(link.SavedPort + 1));
  ini.write(kSection, QStringLiteral("IdNet"), QString::number(netNumber));
  ini.write(kSection, QStringLiteral("IGetSize"), QString::number(link.PortionSizeItem < 0 ? 0 : link.PortionSizeItem));
  ini.write(kSection, QStringLiteral("Phone"), QStringLiteral("\"%1\"").arg(link.PhoneNumber));
  int k = 0;
  for (; k < journalHistory.size() && k < kJournalHistoryRoom && !journalHistory[k].isEmpty(); ++k) {
    ini.write(kSection, fileKey(k), journalHistory[k]);
  }
  for (; k < kJournalHistoryRoom; ++k) ini.write(kSection, fileKey(k), QString());
  return ini.save(path);
}

}  // namespace ctlaccess
