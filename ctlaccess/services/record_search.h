#pragma once
// The journal record search: the controller finds the record that belongs to
// a date and time given to the millisecond; the program builds the key from
// the date and time fields and shows the answer.
#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "ctlaccess/core/program_state.h"
#include "ctlaccess/services/clock.h"
#include "wire/objects.h"

namespace ctlaccess {

// Object ObjRecordSearch as it travels.
using wire::RecordSearchKey;

// EdTMS read by the atol rules: above 999 becomes 999 (a signed comparison,
// so negative values stay negative), then cut to 16 bits.
uint16_t MillisecondFieldValue(const QString& text);
// EdTMS written back: at least three digits, "007".
QString MillisecondFieldText(uint16_t millisecond);

// The key text K: "19.12.2001,  10:00:00,000".
QString FormatSearchKey(const RecordSearchKey& key);
// StTxtRFind while the search runs, after an answer and after a failure.
QString SearchingText(const QString& keyText);
QString SearchResultText(const QString& keyText, const RecordSearchKey& answer);
QString SearchFailedText(const QString& keyText);

// The key of the six date and time fields and EdTMS, each written back at once
// as it is sent.
RecordSearchKey TakeSearchKey(DateTimeTabView& view);

// The controller's search for the record of `key`: the record found (its
// number 0 when none was).
Outcome<RecordSearchKey> FindJournalRecord(ProgramState& state, const RecordSearchKey& key);

// The search behind "Поиск записи".
void BtnFindClick(ProgramState& state, DateTimeTabView& view);
// The year field to 65535, which lies after every time stamp, so the search
// finds the last record. Runs at any time, also during an exchange.
void BtnMaxYearClick(DateTimeTabView& view);

}  // namespace ctlaccess
