// Preloaded (LD_PRELOAD) into an installed program by the install checks: once
// the program's first windows are up, it prints each visible top-level window
// with its modality and title to standard error and ends the event loops, so a
// script sees whether the program started with its main window or stopped at a
// message box. It only watches; the program runs as it would for a user.
#include <QCoreApplication>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>
#include <cstdio>

namespace {

constexpr int kPollMs = 100;
// A box that follows the main window right away still gets seen.
constexpr int kSettleMs = 1000;
constexpr int kGiveUpMs = 30000;

QList<QWindow*> visibleWindows() {
  QList<QWindow*> visible;
  for (QWindow* window : QGuiApplication::topLevelWindows()) {
    if (window->isVisible()) visible << window;
  }
  return visible;
}

void reportAndQuit() {
  for (QWindow* window : visibleWindows()) {
    std::fprintf(stderr, "probe: window modal=%d title=%s\n", window->modality() != Qt::NonModal ? 1 : 0,
                 window->title().toUtf8().constData());
  }
  std::fflush(stderr);
  // Ends every running event loop, a message box's too.
  QCoreApplication::exit(0);
}

void poll(int waitedMs) {
  if (!visibleWindows().isEmpty()) {
    QTimer::singleShot(kSettleMs, reportAndQuit);
  } else if (waitedMs >= kGiveUpMs) {
    std::fprintf(stderr, "probe: no window\n");
    std::fflush(stderr);
    QCoreApplication::exit(0);
  } else {
    QTimer::singleShot(kPollMs, [waitedMs] { poll(waitedMs + kPollMs); });
  }
}

void startProbe() {
  // Queued: runs in whichever event loop comes first, the main one or a box's.
  QMetaObject::invokeMethod(QCoreApplication::instance(), [] { poll(0); }, Qt::QueuedConnection);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(startProbe)
