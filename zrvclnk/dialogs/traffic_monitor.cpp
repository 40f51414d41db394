/*
 * Shows a port's recent frames as text, one line per log entry, in a window that follows the
 * traffic. The timer's refresh compares the log's generation with the one last drawn and rebuilds
 * the whole text only when they differ. Formatting is done afresh from the log's entries, so the
 * window stores nothing but that generation.
 */
#include <QDateTime>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>

#include "platform/fixed_pitch_font.h"
#include "wire/hex.h"
#include "zrvclnk/dialogs/link_dialogs.h"
#include "zrvclnk/dialogs/window_support.h"
#include "zrvclnk/link_ports.h"

namespace zrvclnk::dialogs {
namespace {

QString entryLine(const TrafficEntry& entry) {
  // Qt counts from the Unix epoch, so `entry.time` must come from a clock with that epoch. The
  // result is shown in local time.
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(entry.time.time_since_epoch()).count();
  const QString time = QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("HH:mm:ss.zzz"));
  // Any kind other than Sent and Received gets the x mark, padded to two characters like the
  // arrows to keep the columns aligned.
  const char* direction = entry.kind == TrafficKind::Sent ? "->" : entry.kind == TrafficKind::Received ? "<-" : "x ";
  // The length is right-aligned to four places: 8 bytes give "[   8]", 120 give "[ 120]".
  QString line = QStringLiteral("%1 %2 [%3] %4")
                     .arg(time, QString::fromLatin1(direction))
                     .arg(entry.bytes.size(), 4)
                     .arg(QString::fromStdString(wire::toHex(entry.bytes)));
  if (!entry.note.empty()) line += QStringLiteral("  (%1)").arg(QString::fromStdString(entry.note));
  return line;
}

QWidget* makeMonitor(int port) {
  QWidget* window = makeLiveWindow("WndTraffic", QStringLiteral("Обмен по %1").arg(portName(port)));
  window->resize(760, 420);
  auto* layout = new QVBoxLayout(window);
  auto* legend = described(new QLabel(QStringLiteral("-> запрос,  <- ответ,  x отброшенный кадр;  [длина] байты кадра")),
                          "LblLegend", QStringLiteral("Как читать строки обмена"));
  layout->addWidget(legend);
  auto* text = named(new QPlainTextEdit, "EdTraffic", QStringLiteral("Кадры"),
                     QStringLiteral("Последние кадры порта в шестнадцатеричном виде с временем"));
  text->setReadOnly(true);
  text->setLineWrapMode(QPlainTextEdit::NoWrap);
  text->setFont(platform::FixedPitchFont());
  layout->addWidget(text);
  layout->addLayout(closingButtons(window, {}));

  // Starts at the largest value so that the first refresh draws even a log whose generation is 0.
  // It is shared because the closure is copied into the timer's connection, and all copies must
  // see the same last drawn generation.
  auto shownGeneration = std::make_shared<std::uint64_t>(~std::uint64_t{0});
  const auto refresh = [port, text, shownGeneration] {
    const TrafficLog& log = LinkPorts::instance().traffic(port);
    // Replacing the text loses the user's selection and scroll position, so an unchanged log
    // leaves them alone.
    if (log.generation() == *shownGeneration) return;
    *shownGeneration = log.generation();
    QStringList lines;
    for (const TrafficEntry& entry : log.entries()) lines.append(entryLine(entry));
    text->setPlainText(lines.join(u'\n'));
    // setPlainText leaves the cursor at the start; moving it to the end scrolls to the newest
    // frame.
    text->moveCursor(QTextCursor::End);
  };
  keepRefreshed(window, refresh);
  return window;
}

}  // namespace

std::int32_t showTrafficMonitor(int port) {
  static PortWindows windows;
  return showPortWindow(windows, port, makeMonitor);
}

}  // namespace zrvclnk::dialogs
