#include "ctltool/statistics_text.h"

#include "ctltool/tool_text.h"
#include "platform/cp1251_qt.h"

namespace ctltool {
namespace {

// The time the requests took, the data rate, when the answers began and what
// an attempt without an answer cost.
QString TimingLine(const QString& port, const ctlaccess::RequestStatistics& recorded) {
  QStringList parts{Text::tr("%1 s in requests").arg(recorded.seconds, 0, 'f', 1)};
  if (recorded.seconds > 0) {
    parts << Text::tr("%1 data bytes a second")
                 .arg(static_cast<double>(recorded.dataBytes) / recorded.seconds, 0, 'f', 0);
  }
  const auto milliseconds = [](double seconds) { return QString::number(seconds * 1000, 'f', 1); };
  if (const auto turnaround = recorded.turnaroundSeconds()) {
    parts << Text::tr("answers began %1 ms after their requests").arg(milliseconds(*turnaround));
  } else if (const auto answered = recorded.answeredAttemptSeconds()) {
    parts << Text::tr("an answered attempt took %1 ms").arg(milliseconds(*answered));
  }
  if (const auto silent = recorded.silentAttemptSeconds()) {
    parts << Text::tr("an attempt without an answer %1 ms").arg(milliseconds(*silent));
  }
  return QStringLiteral("%1: %2").arg(port, parts.join(QStringLiteral(", ")));
}

}  // namespace

QStringList StatisticsLines(const RunStatistics& statistics) {
  const ctlaccess::RequestStatistics& recorded = statistics.requests;
  QStringList lines{Text::tr("%1: %2 requests, %3 answers, %4 bytes sent, %5 bytes received")
                        .arg(statistics.port)
                        .arg(recorded.requests)
                        .arg(recorded.answers)
                        .arg(recorded.bytesSent)
                        .arg(recorded.bytesReceived)};
  if (recorded.requests > 0) lines << TimingLine(statistics.port, recorded);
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
