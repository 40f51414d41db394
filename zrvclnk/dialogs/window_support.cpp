/*
 * Creates, refreshes and reuses the library's live windows. A caller's `make` function builds a
 * window from these helpers, and showPortWindow keeps it in a slot per port until it is closed.
 */
#include "zrvclnk/dialogs/window_support.h"

#include <QPushButton>
#include <QTimer>

#include "zrvclnk/dialogs/host_windows.h"
#include "zrvclnk/link_error.h"

namespace zrvclnk::dialogs {

QWidget* makeLiveWindow(const char* objectName, const QString& title) {
  auto* window = new QWidget(hostParent(), Qt::Window);
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->setObjectName(QString::fromLatin1(objectName));
  window->setWindowTitle(title);
  return window;
}

void keepRefreshed(QWidget* window, const std::function<void()>& refresh) {
  // The window owns the timer, so refreshing stops when the window is deleted.
  auto* timer = new QTimer(window);
  timer->setObjectName(QStringLiteral("TmrRefresh"));
  QObject::connect(timer, &QTimer::timeout, window, refresh);
  timer->start(250);
  refresh();
}

QHBoxLayout* closingButtons(QWidget* window, std::initializer_list<QWidget*> extra) {
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  for (QWidget* button : extra) buttons->addWidget(button);
  auto* close = named(new QPushButton(QStringLiteral("Закрыть")), "BtnClose", QStringLiteral("Закрыть"),
                      QStringLiteral("Закрыть это окно"));
  QObject::connect(close, &QPushButton::clicked, window, &QWidget::close);
  buttons->addWidget(close);
  return buttons;
}

std::int32_t showPortWindow(PortWindows& windows, int port, const std::function<QWidget*(int)>& make) {
  // Must come before the array access, which has no range check of its own.
  if (!isPortIndex(port)) return toCode(LinkError::PortIndex);
  QPointer<QWidget>& window = windows[static_cast<std::size_t>(port)];
  // Read before the new window is made and shown, since showing it can change which window is
  // active.
  const WId host = hostActiveWindow();
  // Closing deletes the window and QPointer then turns null, so the next call builds a new one.
  if (window.isNull()) window = make(port);
  window->show();
  keepOver(window, host);
  window->raise();
  window->activateWindow();
  return 0;
}

}  // namespace zrvclnk::dialogs
