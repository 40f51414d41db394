#include "ctlaccess/services/record_search.h"

#include <limits>

#include "ctlaccess/services/busy_scope.h"
#include "ctlaccess/services/object_read.h"
#include "platform/atol_rules.h"

namespace ctlaccess {
namespace {

// Offsets within RecordSearchKey.
constexpr std::size_t kRecordAt = 0;
constexpr std::size_t kYearAt = 2;
constexpr std::size_t kMonthAt = 4;
constexpr std::size_t kDayAt = 5;
constexpr std::size_t kHourAt = 6;
constexpr std::size_t kMinuteAt = 7;
constexpr std::size_t kSecondAt = 8;
constexpr std::size_t kMillisecondAt = 9;

constexpr int64_t kMaxMillisecond = 999;

void put16(std::span<uint8_t, RecordSearchKey::Size> bytes, std::size_t at, uint16_t value) {
  bytes[at] = static_cast<uint8_t>(value);
  bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

uint16_t get16(std::span<const uint8_t, RecordSearchKey::Size> bytes, std::size_t at) {
  return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

}  // namespace

std::array<uint8_t, RecordSearchKey::Size> RecordSearchKey::toBytes() const {
  std::array<uint8_t, Size> bytes{};
  put16(bytes, kRecordAt, record);
  put16(bytes, kYearAt, year);
  bytes[kMonthAt] = month;
  bytes[kDayAt] = day;
  bytes[kHourAt] = hour;
  bytes[kMinuteAt] = minute;
  bytes[kSecondAt] = second;
  put16(bytes, kMillisecondAt, millisecond);
  return bytes;
}

RecordSearchKey RecordSearchKey::fromBytes(std::span<const uint8_t, Size> bytes) {
  RecordSearchKey key;
  key.record = get16(bytes, kRecordAt);
  key.year = get16(bytes, kYearAt);
  key.month = bytes[kMonthAt];
  key.day = bytes[kDayAt];
  key.hour = bytes[kHourAt];
  key.minute = bytes[kMinuteAt];
  key.second = bytes[kSecondAt];
  key.millisecond = get16(bytes, kMillisecondAt);
  return key;
}

uint16_t MillisecondFieldValue(const QString& text) {
  const int64_t value = platform::atolRules(text);
  return static_cast<uint16_t>(value > kMaxMillisecond ? kMaxMillisecond : value);
}

QString MillisecondFieldText(uint16_t millisecond) { return QString::asprintf("%03u", unsigned{millisecond}); }

QString FormatSearchKey(const RecordSearchKey& key) {
  return QString::asprintf("%02u.%02u.%04u,  %02u:%02u:%02u,%03u", unsigned{key.day}, unsigned{key.month},
                           unsigned{key.year}, unsigned{key.hour}, unsigned{key.minute}, unsigned{key.second},
                           unsigned{key.millisecond});
}

QString SearchingText(const QString& keyText) { return keyText + QStringLiteral("  Поиск записи"); }

QString SearchResultText(const QString& keyText, const RecordSearchKey& answer) {
  if (answer.record == 0) return keyText + QStringLiteral("  ЗАПИСЬ НЕ НАЙДЕНА");
  return keyText + QStringLiteral(" ->[Ok]-> ") + FormatSearchKey(answer);
}

QString SearchFailedText(const QString& keyText) { return keyText + QStringLiteral("  ОШИБКА ПОИСКА"); }

RecordSearchKey TakeSearchKey(DateTimeTabView& view) {
  const DateTimeFields fields = TakeDateTimeFields(view);
  const uint16_t millisecond = MillisecondFieldValue(view.fieldText(DateTimeField::Millisecond));
  view.setFieldText(DateTimeField::Millisecond, MillisecondFieldText(millisecond));
  RecordSearchKey key;
  key.year = fields.year;
  key.month = fields.month;
  key.day = fields.day;
  key.hour = fields.hour;
  key.minute = fields.minute;
  key.second = fields.second;
  key.millisecond = millisecond;
  return key;
}

void BtnFindClick(ProgramState& state, DateTimeTabView& view) {
  const BusyScope busy(state.link);
  if (!busy.taken()) return;
  const RecordSearchKey key = TakeSearchKey(view);
  view.setFoundRecordText(QStringLiteral(" "));
  const QString keyText = FormatSearchKey(key);
  view.setSearchText(SearchingText(keyText));
  view.setSearchInfoText(QString());
  const auto parameters = key.toBytes();
  const auto data = ReadWholeObject(state.transport, ObjRecordSearch, RecordSearchKey::Size,
                                    QStringLiteral("Поиск записи"), parameters.data());
  if (!data) {
    view.setSearchText(SearchFailedText(keyText));
    return;
  }
  const RecordSearchKey answer = RecordSearchKey::fromBytes(data->first<RecordSearchKey::Size>());
  view.setFoundRecordText(QString::number(answer.record));
  view.setSearchText(SearchResultText(keyText, answer));
}

void BtnMaxYearClick(DateTimeTabView& view) {
  view.setFieldText(DateTimeField::Year, QString::number(std::numeric_limits<uint16_t>::max()));
}

}  // namespace ctlaccess
