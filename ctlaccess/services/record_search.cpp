/*
 * Builds a search key from the date and time fields, sends it as the parameters of an object read,
 * and shows the record that comes back. BtnFindClick runs the steps in order, and the key text it
 * makes before the request begins each of the search lines it shows.
 */
#include "ctlaccess/services/record_search.h"

#include <limits>

#include "ctlaccess/services/object_read.h"
#include "platform/atol_rules.h"

namespace ctlaccess {
namespace {

constexpr int64_t kMaxMillisecond = 999;

}  // namespace

uint16_t MillisecondFieldValue(const QString& text) {
  const int64_t value = platform::atolRules(text);
  // Only the upper end is limited: 1500 gives 999, while -1 passes the comparison and the cast
  // makes it 65535.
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
  // Record number 0 means nothing was found, so the date and time in such an answer are not shown.
  if (answer.record == 0) return keyText + QStringLiteral("  ЗАПИСЬ НЕ НАЙДЕНА");
  return keyText + QStringLiteral(" ->[Ok]-> ") + FormatSearchKey(answer);
}

QString SearchFailedText(const QString& keyText) { return keyText + QStringLiteral("  ОШИБКА ПОИСКА"); }

RecordSearchKey TakeSearchKey(DateTimeTabView& view) {
  const DateTimeFields fields = TakeDateTimeFields(view);
  const uint16_t millisecond = MillisecondFieldValue(view.fieldText(DateTimeField::Millisecond));
  // The field then shows the value that goes into the key: "5" turns into "005" and "1500" into
  // "999".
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

Outcome<RecordSearchKey> FindJournalRecord(ProgramState& state, const RecordSearchKey& key) {
  const ExchangeScope busy(state);
  if (!busy.taken()) return busyFailure();
  return ReadTypedObject<RecordSearchKey>(state.transport(), Operation::RecordSearch, true, key.toBytes());
}

void BtnFindClick(ProgramState& state, DateTimeTabView& view) {
  // Must come before TakeSearchKey, which rewrites the input fields; a click during an exchange
  // thus changes nothing in the view.
  if (state.link.Busy != 0) return;
  const RecordSearchKey key = TakeSearchKey(view);
  view.setFoundRecordText(QStringLiteral(" "));
  const QString keyText = FormatSearchKey(key);
  view.setSearchText(SearchingText(keyText));
  view.setSearchInfoText(QString());
  const auto answer = FindJournalRecord(state, key);
  if (!answer) {
    // Adds a box for a short answer only; the failure line below is set for every kind of failure.
    ShowShortAnswer(state, answer.failure());
    view.setSearchText(SearchFailedText(keyText));
    return;
  }
  view.setFoundRecordText(QString::number(answer->record));
  view.setSearchText(SearchResultText(keyText, *answer));
}

// Changes only the text of the year field; the search itself waits for BtnFindClick.
void BtnMaxYearClick(DateTimeTabView& view) {
  view.setFieldText(DateTimeField::Year, QString::number(std::numeric_limits<uint16_t>::max()));
}

}  // namespace ctlaccess
