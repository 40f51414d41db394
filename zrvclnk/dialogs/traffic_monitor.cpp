#include <QDateTime>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <array>
#include <memory>

#include "wire/hex.h"
#include "zrvclnk/dialogs/link_dialogs.h"
#include "zrvclnk/dialogs/widget_names.h"
#include "zrvclnk/link_error.h"
#include "zrvclnk/link_ports.h"

namespace zrvclnk::dialogs {
namespace {

constexpr int kRefreshMs = 250;

QString entryLine(const TrafficEntry& entry) {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(entry.time.time_since_epoch()).count();
  const QString time = QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("HH:mm:ss.zzz"));
  const char* direction = entry.kind == TrafficKind::Sent ? "->" : entry.kind == TrafficKind::Received ? "<-" : "x ";
  QString line = QStringLiteral("%1 %2 [%3] %4")
                     .arg(time, QString::fromLatin1(direction))
                     .arg(entry.bytes.size(), 4)
                     .arg(QString::fromStdString(wire::toHex(entry.bytes)));
  if (!entry.note.empty()) line += QStringLiteral("  (%1)").arg(QString::fromStdString(entry.note));
  return line;
}

std::array<QPointer<QWidget>, kPortCount>& openMonitors() {
  static std::array<QPointer<QWidget>, kPortCount> windows;
  return windows;
}

QWidget* makeMonitor(int port) {
  auto* window = new QWidget(hostWindow(), Qt::Window);
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->setObjectName(QStringLiteral("WndTraffic"));
  window->setWindowTitle(QStringLiteral("Обмен по %1").arg(portName(port)));
  window->setAccessibleName(window->windowTitle());
  window->resize(760, 420);
  auto* layout = new QVBoxLayout(window);
  auto* legend = named(new QLabel(QStringLiteral("-> запрос,  <- ответ,  x отброшенный кадр;  [длина] байты кадра")),
                       "LblLegend", QStringLiteral("Обозначения"), QStringLiteral("Как читать строки обмена"));
  layout->addWidget(legend);
  auto* text = named(new QPlainTextEdit, "EdTraffic", QStringLiteral("Кадры"),
                     QStringLiteral("Последние кадры порта в шестнадцатеричном виде с временем"));
  text->setReadOnly(true);
  text->setLineWrapMode(QPlainTextEdit::NoWrap);
  text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  layout->addWidget(text);
  auto* buttons = new QHBoxLayout;
  auto* close = named(new QPushButton(QStringLiteral("Закрыть")), "BtnClose", QStringLiteral("Закрыть"),
                      QStringLiteral("Закрыть окно обмена"));
  buttons->addStretch();
  buttons->addWidget(close);
  layout->addLayout(buttons);

  auto shownGeneration = std::make_shared<std::uint64_t>(~std::uint64_t{0});
  const auto refresh = [port, text, shownGeneration] {
    const TrafficLog& log = LinkPorts::instance().traffic(port);
    if (log.generation() == *shownGeneration) return;
    *shownGeneration = log.generation();
    QStringList lines;
    for (const TrafficEntry& entry : log.entries()) lines.append(entryLine(entry));
    text->setPlainText(lines.join(u'\n'));
    text->moveCursor(QTextCursor::End);
  };
  auto* timer = new QTimer(window);
  timer->setObjectName(QStringLiteral("TmrRefresh"));
  QObject::connect(timer, &QTimer::timeout, window, refresh);
  timer->start(kRefreshMs);
  QObject::connect(close, &QPushButton::clicked, window, &QWidget::close);
  refresh();
  return window;
}

}  // namespace

std::int32_t showTrafficMonitor(int port) {
  if (!isPortIndex(port)) return toCode(LinkError::PortIndex);
  QPointer<QWidget>& window = openMonitors()[static_cast<std::size_t>(port)];
  if (window.isNull()) window = makeMonitor(port);
  window->show();
  window->raise();
  window->activateWindow();
  return 0;
}

}  // namespace zrvclnk::dialogs
