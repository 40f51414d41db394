/*
 * Turns the fixed-width fields of a filled header record into display text. HeaderSummaryLines
 * assembles the whole memo, taking the name through fieldText, which decodes it, and the four time
 * stamps through dateTimeText and FormatHeaderDateTime. No state is kept between calls, and
 * out-of-range figures are printed as they stand rather than refused.
 */
#include "zarven/header_summary.h"

#include <cstddef>
#include <cstring>

#include "platform/cp1251_qt.h"

namespace zarven {
namespace {

// Two is a minimum width: 5 gives "05", while 100 keeps all three digits.
QString twoDigits(unsigned value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }

// A text field of the summary: Windows-1251, ending at its first zero byte or
// at the end of the field.
template <std::size_t N>
QString fieldText(const char (&field)[N]) {
  // The length search stops at N, so a field filled to its last byte, with no zero in it, is not
  // read past its end.
  return platform::fromCp1251(QByteArrayView(field, static_cast<qsizetype>(::strnlen(field, N))));
}

// The dereference relies on FormatHeaderDateTime returning the buffer it was given, which is never
// null here.
QString dateTimeText(const HeaderDateTime& dateTime) {
  QString text;
  return *FormatHeaderDateTime(&dateTime, &text);
}

}  // namespace

QString* FormatHeaderDateTime(const HeaderDateTime* dateTime, QString* buffer) {
  if (buffer == nullptr) return nullptr;
  buffer->clear();
  if (dateTime == nullptr) return buffer;
  const HeaderDateTime t = *dateTime;  // packed: its fields are read by value
  const QString time = twoDigits(t.Hour) + u':' + twoDigits(t.Minute) + u':' + twoDigits(t.Second);
  const QString year = QStringLiteral("%1").arg(unsigned{t.Year}, 4, 10, QLatin1Char('0'));
  // Months count from 1 and the array from 0, so month 3 takes MonthNames[2]; month 0 or 13 would
  // index outside the array and is written as a number instead.
  if (t.Month >= 1 && std::size_t{t.Month} <= MonthNames.size()) {
    *buffer = twoDigits(t.Day) + u'-' + MonthNames[t.Month - 1u].toString() + u'-' + year + QStringLiteral(", ") + time;
  } else {
    *buffer = QStringLiteral("  ") + twoDigits(t.Day) + u'.' + twoDigits(t.Month) + u'.' + year +
              QStringLiteral(", ") + time;
  }
  return buffer;
}

QString HeaderVersionText(const JournalHeaderInfo& info) { return fieldText(info.VersionText); }

QString HeaderControllerName(const JournalHeaderInfo& info) { return fieldText(info.ControllerName); }

QStringList HeaderSummaryLines(const JournalHeaderInfo& info) {
  // Right-aligned in six places; a 16-bit value has at most five digits, so the column holds.
  auto figure = [](uint16_t value) { return QStringLiteral("%1").arg(value, 6); };
  return {
      QStringLiteral("К О Н Т Р О Л Л Е Р:  ") + HeaderControllerName(info),
      QStringLiteral("   Первое включение    ") + dateTimeText(info.FirstPowerOn),
      QStringLiteral("   Последнее включение ") + dateTimeText(info.LastPowerOn),
      QStringLiteral("   Сохранение настроек ") + dateTimeText(info.SettingsSaved),
      QStringLiteral("   Запрос параметров   ") + dateTimeText(info.ParametersRequested),
      QString(),
      QStringLiteral("Ж У Р Н А Л"),
      QString(),
      QStringLiteral("   Число записей                  ") + figure(info.RecordCount),
      QStringLiteral("   Размер записи                  ") + figure(info.RecordSize),
      QStringLiteral("   MAX. число переменных в записи ") + figure(info.MaxVariablesPerRecord),
  };
}

}  // namespace zarven
