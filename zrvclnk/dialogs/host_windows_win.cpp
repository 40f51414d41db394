// The static Windows build: this library holds a Qt of its own, which knows
// nothing of the host's windows nor the host of its.
#include <QApplication>
#include <QThread>
#include <algorithm>
#include <vector>
#include <windows.h>

#include "zrvclnk/dialogs/host_windows.h"
#include "zrvclnk/dialogs/link_dialogs.h"

namespace zrvclnk::dialogs {
namespace {

// Set once this library has made its Qt's application; when the library
// shares the host's Qt, Qt places and blocks as it does on Linux.
bool ownApplication = false;

void makeApplication() {
  // Made on this thread, kept for the life of the process: the library is
  // never unloaded, and windows it showed may outlive any one call.
  static int argc = 1;
  static char name[] = "zrvCLNK.dll";
  static char* argv[] = {name, nullptr};
  auto* application = new QApplication(argc, argv);
  application->setQuitOnLastWindowClosed(false);
  ownApplication = true;
}

// Whether `window` is a window of this library's Qt.
bool isOurs(HWND window) {
  const auto id = reinterpret_cast<WId>(window);
  const QWidgetList ours = QApplication::topLevelWidgets();
  return std::any_of(ours.begin(), ours.end(), [id](const QWidget* widget) { return widget->internalWinId() == id; });
}

BOOL CALLBACK collectHostWindow(HWND window, LPARAM found) {
  if (::IsWindowVisible(window) && ::IsWindowEnabled(window) && !isOurs(window)) {
    reinterpret_cast<std::vector<HWND>*>(found)->push_back(window);
  }
  return TRUE;
}

}  // namespace

bool guiAvailable() {
  if (QCoreApplication::instance() == nullptr) makeApplication();
  const auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  return app != nullptr && QThread::currentThread() == app->thread();
}

QWidget* hostParent() {
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  return QApplication::activeWindow();
}

WId hostActiveWindow() {
  if (!ownApplication || hostParent() != nullptr) return 0;
  const HWND active = ::GetActiveWindow();
  return active != nullptr && !isOurs(active) ? reinterpret_cast<WId>(active) : 0;
}

void keepOver(QWidget* window, WId host) {
  // Qt sets a shown window's owner from its Qt parent, and to none without
  // one: the owner is set after Qt has shown it. An owned window stays over
  // its owner, has no button of its own on the task bar, and goes with it.
  if (host == 0 || window->parentWidget() != nullptr) return;
  ::SetWindowLongPtrW(reinterpret_cast<HWND>(window->winId()), GWLP_HWNDPARENT, static_cast<LONG_PTR>(host));
}

struct HostWindowsAside::Windows {
  std::vector<HWND> disabled;
};

HostWindowsAside::HostWindowsAside() : windows_(std::make_unique<Windows>()) {
  if (!ownApplication) return;
  // As a Windows dialog does with its owner, for every window of the host
  // that takes input on this thread.
  ::EnumThreadWindows(::GetCurrentThreadId(), collectHostWindow, reinterpret_cast<LPARAM>(&windows_->disabled));
  for (HWND window : windows_->disabled) ::EnableWindow(window, FALSE);
}

HostWindowsAside::~HostWindowsAside() { giveBack(); }

void HostWindowsAside::giveBack() {
  for (HWND window : windows_->disabled) {
    if (::IsWindow(window)) ::EnableWindow(window, TRUE);
  }
  windows_->disabled.clear();
}

}  // namespace zrvclnk::dialogs
