// The library shares the host's Qt: Qt itself places and blocks.
#include <QApplication>
#include <QThread>

#include "zrvclnk/dialogs/host_windows.h"
#include "zrvclnk/dialogs/link_dialogs.h"

namespace zrvclnk::dialogs {

bool guiAvailable() {
  // The cast gives null both without an application and for a QCoreApplication, which can show no
  // widgets.
  const auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  return app != nullptr && QThread::currentThread() == app->thread();
}

QWidget* hostParent() {
  // An open modal window comes first, so the new one stacks over it.
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  return QApplication::activeWindow();
}

WId hostActiveWindow() { return 0; }

void keepOver(QWidget*, WId) {}

// Empty, but defined before the destructor, since unique_ptr needs the complete type there.
struct HostWindowsAside::Windows {};

HostWindowsAside::HostWindowsAside() = default;
HostWindowsAside::~HostWindowsAside() = default;
void HostWindowsAside::giveBack() {}

}  // namespace zrvclnk::dialogs
