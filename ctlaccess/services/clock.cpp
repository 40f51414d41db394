/*
 * Reads and sets the controller's clock, and converts between its date and time value, the text
 * fields of the tab and the PC's clock. A set from the tab goes from field text through
 * TakeDateTimeFields and ClockSetting, which adds the weekday, to WriteControllerClock.
 * SetControllerClockToComputer skips the fields and times the write to the start of a second.
 * Reading and writing each take the exchange scope first and return a busy failure when it is not
 * free.
 */
#include "ctlaccess/services/clock.h"

#include <QElapsedTimer>
#include <chrono>
#include <thread>

#include "ctlaccess/services/object_read.h"
#include "platform/atol_rules.h"

namespace ctlaccess {
namespace {

// 2000 is a leap year by the 400 rule, while 1900 is not, being divisible by 100 only.
bool isLeapYear(uint32_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The month must be 1 to 12, as it indexes the table unchecked. WeekdayOf tests the month first,
// and the short-circuit keeps a bad one from getting here.
uint8_t daysInMonth(uint16_t year, uint8_t month) {
  constexpr std::array<uint8_t, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && isLeapYear(year) ? uint8_t{29} : kDays[month - 1u];
}

}  // namespace

// "Cуббота" starts with the Latin C (U+0043), followed by Cyrillic letters.
const std::array<QString, 7> WeekdayNames = {
    QStringLiteral("Воскресенье"), QStringLiteral("Понедельник"), QStringLiteral("Вторник"), QStringLiteral("Среда"),
    QStringLiteral("Четверг"),     QStringLiteral("Пятница"),     QStringLiteral("\u0043уббота")};

QString WeekdayName(uint8_t weekday) {
  return weekday < WeekdayNames.size() ? WeekdayNames[weekday] : QStringLiteral("???");
}

std::optional<uint8_t> WeekdayOf(uint16_t year, uint8_t month, uint8_t day) {
  if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month)) return std::nullopt;
  // Sakamoto's rule; 400 years are a whole number of weeks, so the shift keeps
  // January and February of year 0 off negative numbers.
  constexpr std::array<uint32_t, 12> kMonthShift = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  // January and February count as part of the year before, which puts the leap day at the end of
  // the counted year. For 19.12.2001, y is 2401 and the sum is 2401 + 600 - 24 + 6 + 4 + 19 =
  // 3006, which leaves 3 modulo 7: Wednesday.
  const uint32_t y = year + 400u - (month < 3 ? 1u : 0u);
  return static_cast<uint8_t>((y + y / 4 - y / 100 + y / 400 + kMonthShift[month - 1u] + day) % 7);
}

// Day and month are printed without leading zeros, the time with them. The weekday is the byte
// received, not one worked out from the date, so a controller that holds a wrong weekday shows it
// here.
QString FormatControllerClock(const ControllerDateTime& value) {
  return QString::asprintf("%u.%u.%u (%u-", unsigned{value.day}, unsigned{value.month}, unsigned{value.year},
                           unsigned{value.weekday}) +
         WeekdayName(value.weekday) +
         QString::asprintf("),  %02u:%02u:%02u", unsigned{value.hour}, unsigned{value.minute}, unsigned{value.second});
}

QString FormatTimeButton(const QTime& time) {
  return QString::asprintf("%02u:%02u:%02u", static_cast<unsigned>(time.hour()), static_cast<unsigned>(time.minute()),
                           static_cast<unsigned>(time.second()));
}

// The cast keeps the low 8 bits, so "300" gives 44.
uint8_t ByteFieldValue(const QString& text) { return static_cast<uint8_t>(platform::atolRules(text)); }

uint16_t WordFieldValue(const QString& text) { return static_cast<uint16_t>(platform::atolRules(text)); }

// Writing the value back shows the user what the cut to the field's width made of the text: a day
// typed as "300" turns into "44" before it is sent. The year goes through the 16-bit reader, since
// 2001 would not fit a byte.
DateTimeFields TakeDateTimeFields(DateTimeTabView& view) {
  DateTimeFields fields;
  const auto takeWord = [&view](DateTimeField field) {
    const uint16_t value = WordFieldValue(view.fieldText(field));
    view.setFieldText(field, QString::number(value));
    return value;
  };
  const auto takeByte = [&view](DateTimeField field) {
    const uint8_t value = ByteFieldValue(view.fieldText(field));
    view.setFieldText(field, QString::number(value));
    return value;
  };
  fields.year = takeWord(DateTimeField::Year);
  fields.month = takeByte(DateTimeField::Month);
  fields.day = takeByte(DateTimeField::Day);
  fields.hour = takeByte(DateTimeField::Hour);
  fields.minute = takeByte(DateTimeField::Minute);
  fields.second = takeByte(DateTimeField::Second);
  return fields;
}

ControllerDateTime ClockSetting(const DateTimeFields& fields) {
  ControllerDateTime value;
  value.second = fields.second;
  value.minute = fields.minute;
  value.hour = fields.hour;
  value.day = fields.day;
  value.month = fields.month;
  value.year = fields.year;
  value.weekday = WeekdayOf(fields.year, fields.month, fields.day).value_or(kNoWeekday);
  return value;
}

DateTimeFields DateTimeFieldsOf(const QDateTime& moment) {
  const QDate date = moment.date();
  const QTime time = moment.time();
  return {static_cast<uint16_t>(date.year()), static_cast<uint8_t>(date.month()), static_cast<uint8_t>(date.day()),
          static_cast<uint8_t>(time.hour()),  static_cast<uint8_t>(time.minute()), static_cast<uint8_t>(time.second())};
}

void FillDateTimeFields(DateTimeTabView& view, const QDateTime& now) {
  const QDate date = now.date();
  const QTime time = now.time();
  view.setFieldText(DateTimeField::Year, QString::number(date.year()));
  view.setFieldText(DateTimeField::Month, QString::number(date.month()));
  view.setFieldText(DateTimeField::Day, QString::number(date.day()));
  view.setFieldText(DateTimeField::Hour, QString::number(time.hour()));
  view.setFieldText(DateTimeField::Minute, QString::number(time.minute()));
  view.setFieldText(DateTimeField::Second, QString::number(time.second()));
}

Outcome<ControllerDateTime> ReadControllerClock(ProgramState& state) {
  // The scope object is named so that it lives until the function returns and covers the whole
  // exchange; an unnamed temporary would end at once.
  const ExchangeScope busy(state);
  if (!busy.taken()) return busyFailure();
  return ReadTypedObject<ControllerDateTime>(state.transport(), Operation::ClockRead, true);
}

Outcome<Done> WriteControllerClock(ProgramState& state, const ControllerDateTime& value) {
  const ExchangeScope busy(state);
  if (!busy.taken()) return busyFailure();
  return state.transport().WriteObject(ObjDateTime, value.toBytes(), Operation::ClockWrite, true);
}

// Blocks the calling thread for up to a second before anything is sent. The exchange scope is
// taken only inside WriteControllerClock, so a busy link is reported after the wait, not before
// it.
Outcome<ClockSetToComputer> SetControllerClockToComputer(ProgramState& state) {
  // The clock takes whole seconds and starts its second afresh when set:
  // sent as this computer's second begins, it is off by no more than the
  // write took plus how late the wake-up came into that second, not by the
  // fraction of a second it would otherwise be sent at.
  const qint64 intoSecond = QDateTime::currentMSecsSinceEpoch() % 1000;
  // At 250 ms into the second this sleeps 750 ms; exactly on a second it waits the full 1000 ms
  // for the next.
  std::this_thread::sleep_for(std::chrono::milliseconds(1000 - intoSecond));
  QElapsedTimer writing;
  // Started before the clock is read, so time spent between the reading and the write is counted
  // as well.
  writing.start();
  const QDateTime moment = QDateTime::currentDateTime();
  // The milliseconds are not sent, so they count as error. Waking 12 ms into the second and
  // writing for 80 ms gives an uncertainty of 0.092 s.
  const double lateness = moment.time().msec() / 1000.0;
  const ControllerDateTime value = ClockSetting(DateTimeFieldsOf(moment));
  const auto written = WriteControllerClock(state, value);
  if (!written) return written.failure();
  return ClockSetToComputer{value, lateness + static_cast<double>(writing.nsecsElapsed()) / 1e9};
}

void BtnGDTTMClick(ProgramState& state, DateTimeTabView& view) {
  const auto clock = ReadControllerClock(state);
  if (clock) {
    view.setControllerClockText(FormatControllerClock(*clock));
  } else {
    ShowShortAnswer(state, clock.failure());
  }
}

void SetControllerClock(ProgramState& state, DateTimeTabView& view) {
  // Tested here although WriteControllerClock makes its own check, because TakeDateTimeFields
  // rewrites the fields before that check is reached.
  if (state.link.Busy != 0) return;
  static_cast<void>(WriteControllerClock(state, ClockSetting(TakeDateTimeFields(view))));
}

void BtnTimeClick(ProgramState& state, DateTimeTabView& view, const QDateTime& now) {
  // The fields are filled first because SetControllerClock takes its values from their text, not
  // from now.
  FillDateTimeFields(view, now);
  SetControllerClock(state, view);
}

}  // namespace ctlaccess
