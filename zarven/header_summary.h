#pragma once
// The summary of a journal header in the lines of ctlaccess's information
// tab, from the record the journal library fills; ctlaccess, ctltool and
// ctljournal show the same lines.
#include <QString>
#include <QStringList>
#include <QStringView>
#include <array>

#include "zarven/journal_header_info.h"

namespace zarven {

inline constexpr std::array<QStringView, 12> MonthNames = {u"Янв", u"Фев", u"Мар", u"Апр", u"Май", u"Июн",
                                                           u"Июл", u"Авг", u"Сен", u"Окт", u"Ноя", u"Дек"};

// Writes the time stamp into `buffer` and returns it: "05-Мар-2004, 10:20:30",
// or for a month outside 1..12 "  05.00.2004, 10:20:30". A null `dateTime`
// gives an empty text; a null `buffer` gives null.
QString* FormatHeaderDateTime(const HeaderDateTime* dateTime, QString* buffer);

// The controller's version text and the memo lines of an accepted header.
QString HeaderVersionText(const JournalHeaderInfo& info);
QString HeaderControllerName(const JournalHeaderInfo& info);
QStringList HeaderSummaryLines(const JournalHeaderInfo& info);

}  // namespace zarven
