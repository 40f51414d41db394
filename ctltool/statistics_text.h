#pragma once
// What --stats prints at the end of a run, from one typed value.
#include <QString>
#include <QStringList>
#include <map>

#include "ctlaccess/core/portion_sizer.h"
#include "ctlaccess/core/request_transport.h"
#include "link/zrvclnk_api.h"

namespace ctltool {

struct RunStatistics {
  QString port;  // "COM2"
  ctlaccess::RequestStatistics requests;
  // The sizes an automatic portion size used, with what it met at each;
  // empty for a fixed size.
  std::map<uint16_t, ctlaccess::AdaptivePortionSize::SizeRecord> portionSizes;
  ZrvErr2strFunction errorText = nullptr;  // the link library's text of a code
};

// A line each: the requests, answers and bytes each way; the time they took,
// the data rate, when answers began and what silence cost; each failure's code
// with the library's text for it; the portion sizes used.
QStringList StatisticsLines(const RunStatistics& statistics);

}  // namespace ctltool
