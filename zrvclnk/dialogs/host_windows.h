#pragma once
// The host program's windows, as the library's own windows meet them. Where
// the library shares the host's Qt (Linux), they are that Qt's windows and Qt
// keeps a modal window over them. Where the library holds a Qt of its own (the
// static Windows build), the host's windows are native windows of the thread
// that this Qt knows nothing of: the library makes its own application, sets
// its windows over the host's natively and, while one is modal, disables the
// host's windows as a Windows dialog does.
#include <QDialog>
#include <QWidget>
#include <memory>

namespace zrvclnk::dialogs {

// The window of this Qt that a new window of the library opens over, if any.
QWidget* hostParent();

// The host's window that a new window opens over when hostParent() has none;
// 0 when there is none, or when Qt places the window itself.
WId hostActiveWindow();
// Keeps the shown `window` over `host` (from hostActiveWindow()).
void keepOver(QWidget* window, WId host);

// The host's windows out of the user's reach while a modal window of the
// library runs; given back when destroyed, or by giveBack() earlier.
class HostWindowsAside {
 public:
  HostWindowsAside();
  ~HostWindowsAside();
  HostWindowsAside(const HostWindowsAside&) = delete;
  HostWindowsAside& operator=(const HostWindowsAside&) = delete;
  void giveBack();

 private:
  struct Windows;
  std::unique_ptr<Windows> windows_;
};

// A modal window of the library: opens over the host's active window, and the
// user reaches none of the host's windows while it runs.
class HostModalDialog : public QDialog {
 public:
  HostModalDialog();
  ~HostModalDialog() override;
  HostModalDialog(const HostModalDialog&) = delete;
  HostModalDialog& operator=(const HostModalDialog&) = delete;

  int exec() override;
  // The host's windows come back before this one hides, so that the one it
  // opened over is active again, as after a Windows dialog.
  void done(int result) override;
  void setVisible(bool visible) override;

 private:
  WId host_;
  std::unique_ptr<HostWindowsAside> aside_;
};

}  // namespace zrvclnk::dialogs
