#include "zrvclnk/event_pump.h"

#include <QCoreApplication>
#include <QThread>

namespace zrvclnk {

bool QtEventPump::active() const {
  const QCoreApplication* app = QCoreApplication::instance();
  return app != nullptr && QThread::currentThread() == app->thread();
}

void QtEventPump::pump() {
  if (active()) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

ReadResult readPumping(Transport& transport, std::span<std::uint8_t> buffer, const Deadline& deadline,
                       EventPump& pump) {
  for (;;) {
    const ReadResult result = transport.readSome(buffer, pump.active() ? deadline.slice(kPumpSlice) : deadline);
    if (result.error != LinkError::None || result.count > 0 || deadline.expired()) return result;
    // The host may close the port from a timer here; the next read says so.
    pump.pump();
  }
}

}  // namespace zrvclnk
