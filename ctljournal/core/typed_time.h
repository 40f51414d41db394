#pragma once
// A date and time as a user types or pastes it into the go-to field, whole:
// "10.02.2024 08:30:30,000", "10.02.2024 8:30", "10.02.2024",
// "2024-02-10T08:30:30.250". The fraction of a second takes a comma or a
// point, whatever the locale; a missing time is the day's start.
#include <QString>
#include <optional>

#include "zarven/journal_format.h"

namespace ctljournal {

// The moment the text names, or nothing when it names none (30.02.2024 or
// 25:00 included).
std::optional<zarven::RecordTime> parseTypedTime(const QString& text);

}  // namespace ctljournal
