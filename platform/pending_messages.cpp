/*
 * Runs the Qt events now pending, or does nothing while no application object exists.
 */
#include "platform/pending_messages.h"

#include <QCoreApplication>

namespace platform {

void QtPendingMessages::letRun() {
  if (QCoreApplication::instance() != nullptr) QCoreApplication::processEvents();
}

}  // namespace platform
