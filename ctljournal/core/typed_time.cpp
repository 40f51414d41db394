/*
 * Reads a typed or pasted date and time in two steps. One regular expression accepts the shape,
 * day first or year first, and names its parts; the parts are then turned into numbers, with
 * missing ones as zero, and the result must pass the calendar check. Text that fails either step
 * gives an empty result, so a caller never gets a moment that does not exist.
 */
#include "ctljournal/core/typed_time.h"

#include <QRegularExpression>

#include "zarven/journal_reader.h"

namespace ctljournal {

std::optional<zarven::RecordTime> parseTypedTime(const QString& text) {
  // Day first as shown in the table, or year first as the export writes it;
  // then an optional time of hours and minutes, seconds and their fraction.
  static const QRegularExpression moment(
      QStringLiteral("^(?:(?<day>\\d{1,2})\\.(?<month>\\d{1,2})\\.(?<year>\\d{4})|(?<isoYear>\\d{4})-(?<isoMonth>\\d{1,"
                     "2})-(?<isoDay>\\d{1,2}))"
                     "(?:(?:\\s+|T|,\\s*)(?<hour>\\d{1,2}):(?<minute>\\d{2})(?::(?<second>\\d{2})(?:[.,](?<fraction>"
                     "\\d{1,3}))?)?)?$"));
  // Trims the ends and turns each run of white space, no-break spaces included, into one plain
  // space.
  const QString trimmed = text.simplified();
  const QRegularExpressionMatch match = moment.match(trimmed);
  if (!match.hasMatch()) return std::nullopt;
  // Just one of the two date forms takes part in a match, and the groups of the other are empty;
  // the length of "day" tells which one it was.
  const bool dayFirst = match.capturedLength(u"day") > 0;
  // A group that took no part is an empty string, which toUInt() turns into 0. That is how
  // "10.02.2024" becomes midnight.
  auto number = [&match](QStringView name) { return match.captured(name).toUInt(); };
  QString fraction = match.captured(u"fraction");
  // Pads on the right to milliseconds: "3" becomes "300", "03" becomes "030", and no fraction
  // becomes "000".
  fraction = fraction.leftJustified(3, u'0');
  const unsigned year = number(dayFirst ? u"year" : u"isoYear");
  const unsigned month = number(dayFirst ? u"month" : u"isoMonth");
  const unsigned day = number(dayFirst ? u"day" : u"isoDay");
  const unsigned hour = number(u"hour");
  const unsigned minute = number(u"minute");
  const unsigned second = number(u"second");
  if (month > 255 || day > 255 || hour > 255 || minute > 255 || second > 255) return std::nullopt;
  const zarven::RecordTime time{static_cast<uint16_t>(year),
                                static_cast<uint8_t>(month),
                                static_cast<uint8_t>(day),
                                static_cast<uint8_t>(hour),
                                static_cast<uint8_t>(minute),
                                static_cast<uint8_t>(second),
                                static_cast<uint16_t>(fraction.toUInt())};
  // The pattern limits only the number of digits, so 30.02.2024 or 24:00 gets this far and is
  // refused here.
  if (!zarven::isCalendarTime(time)) return std::nullopt;
  return time;
}

}  // namespace ctljournal
