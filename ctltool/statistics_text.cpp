#include "ctltool/statistics_text.h"

#include "ctltool/tool_text.h"
#include "platform/cp1251_qt.h"

namespace ctltool {

QStringList StatisticsLines(const RunStatistics& statistics) {
  const ctlaccess::RequestStatistics& recorded = statistics.requests;
  QStringList lines{Text::tr("%1: %2 requests, %3 answers, %4 bytes sent, %5 bytes received")
                        .arg(statistics.port)
                        .arg(recorded.requests)
                        .arg(recorded.answers)
                        .arg(recorded.bytesSent)
                        .arg(recorded.bytesReceived)};
  for (const auto& [result, count] : recorded.failures) {
    const QString text = statistics.errorText != nullptr
                             ? QStringLiteral(" \"%1\"").arg(platform::fromCp1251(statistics.errorText(result)).simplified())
                             : QString();
    lines << Text::tr("%1: %2 failed with %3%4").arg(statistics.port).arg(count).arg(result).arg(text);
  }
  if (!statistics.portionSizes.empty()) {
    QStringList sizes;
    for (const auto& [size, sized] : statistics.portionSizes) {
      const double damaged =
          sized.attempts == 0 ? 0 : 100.0 * static_cast<double>(sized.damaged) / static_cast<double>(sized.attempts);
      sizes << Text::tr("%1 bytes: %n portion(s), %2% of answers damaged", nullptr, static_cast<int>(sized.portions))
                   .arg(size)
                   .arg(damaged, 0, 'f', 1);
    }
    lines << Text::tr("%1: portion sizes: %2").arg(statistics.port, sizes.join(QStringLiteral("; ")));
  }
  return lines;
}

}  // namespace ctltool
