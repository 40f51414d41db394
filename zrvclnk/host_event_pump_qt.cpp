#include <QCoreApplication>
#include <QThread>

#include "zrvclnk/event_pump.h"

namespace zrvclnk {

bool HostEventPump::active() const {
  const QCoreApplication* app = QCoreApplication::instance();
  return app != nullptr && QThread::currentThread() == app->thread();
}

void HostEventPump::pump() {
  // Input is held back by Qt and handled when the host next lets events run.
  if (active()) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace zrvclnk
