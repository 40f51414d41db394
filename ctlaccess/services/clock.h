#pragma once
// The controller clock: reading it once, setting it from the date and time
// fields or from the PC's clock, and the fields themselves, which the record
// search shares.
#include <QDateTime>
#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "ctlaccess/core/outcome.h"
#include "ctlaccess/core/program_state.h"
#include "wire/objects.h"

namespace ctlaccess {

// Object ObjDateTime as it travels.
using wire::ControllerDateTime;

// Indexed by the weekday byte. Saturday's name begins with the Latin C, as the
// controllers' own tools have always shown it.
extern const std::array<QString, 7> WeekdayNames;
// The name of a weekday byte; "???" past Saturday.
QString WeekdayName(uint8_t weekday);

// The weekday of a date of the proleptic Gregorian calendar, 0 = Sunday, or
// nothing for a date that does not exist (month 0 or 13, day 0, 30 February).
std::optional<uint8_t> WeekdayOf(uint16_t year, uint8_t month, uint8_t day);
// Byte 7 of the set request: the weekday of the date sent, or this for a date
// that does not exist.
inline constexpr uint8_t kNoWeekday = 0xFF;

// StTxtGDTTM: "19.12.2001 (3-Среда),  09:05:07".
QString FormatControllerClock(const ControllerDateTime& value);
// The caption of BtnTime: "09:05:07".
QString FormatTimeButton(const QTime& time);

// The date and time fields of the tab, EdDYY … EdTSS and EdTMS.
enum class DateTimeField { Year, Month, Day, Hour, Minute, Second, Millisecond };

// The clock tab as its operations reach it: the fields and the texts that
// show results.
class DateTimeTabView {
 public:
  virtual ~DateTimeTabView() = default;
  virtual QString fieldText(DateTimeField field) const = 0;
  virtual void setFieldText(DateTimeField field, const QString& text) = 0;
  virtual void setControllerClockText(const QString& text) = 0;  // StTxtGDTTM
  virtual void setFoundRecordText(const QString& text) = 0;      // StTxtIDRec
  virtual void setSearchText(const QString& text) = 0;           // StTxtRFind
  virtual void setSearchInfoText(const QString& text) = 0;       // LblInfoData
};

// A field's text read by the atol rules and cut to the field's width (two's
// complement for negative values): "2001abc" gives 2001, "-1" 255, "" 0.
uint8_t ByteFieldValue(const QString& text);
uint16_t WordFieldValue(const QString& text);

// The six date and time fields as they are sent.
struct DateTimeFields {
  uint16_t year = 0;
  uint8_t month = 0;
  uint8_t day = 0;
  uint8_t hour = 0;
  uint8_t minute = 0;
  uint8_t second = 0;
};

// Reads the six fields in the order year, month, day, hour, minute, second,
// writing each back at once with the value that will be sent. No range check:
// day 0 or hour 25 go as typed.
DateTimeFields TakeDateTimeFields(DateTimeTabView& view);

// The set request's value for the fields: byte 7 is the date's weekday, or
// kNoWeekday for a date that does not exist.
ControllerDateTime ClockSetting(const DateTimeFields& fields);

// The six fields of a moment of the PC's clock.
DateTimeFields DateTimeFieldsOf(const QDateTime& moment);

// Writes the PC's local date and time into the six fields without leading
// zeros; EdTMS is left alone and Busy is not looked at.
void FillDateTimeFields(DateTimeTabView& view, const QDateTime& now);

// The controller's clock, read once.
Outcome<ControllerDateTime> ReadControllerClock(ProgramState& state);
// The controller's clock set to `value`.
Outcome<Done> WriteControllerClock(ProgramState& state, const ControllerDateTime& value);

// The controller's clock set to the PC's local time, sent as the PC's second
// begins: the value sent, and how far the set may be off, in seconds.
struct ClockSetToComputer {
  ControllerDateTime value;
  double uncertainty = 0;
};
Outcome<ClockSetToComputer> SetControllerClockToComputer(ProgramState& state);

// Reads the controller clock once into StTxtGDTTM; a failed read leaves it.
void BtnGDTTMClick(ProgramState& state, DateTimeTabView& view);
// Sets the controller clock to the six fields; success shows nothing. While
// another exchange runs nothing is done, and the fields stay as typed.
void SetControllerClock(ProgramState& state, DateTimeTabView& view);
// The fields from the PC's clock, then the controller set to them; while
// another exchange runs only the fields are filled.
void BtnTimeClick(ProgramState& state, DateTimeTabView& view, const QDateTime& now);

}  // namespace ctlaccess
