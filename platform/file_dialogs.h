#pragma once
// The open and save dialogs of the programs. Core code asks through this
// interface; the window supplies the Qt implementation and tests a scripted one.
#include <QString>
#include <optional>

namespace platform {

class FileDialogs {
 public:
  virtual ~FileDialogs() = default;
  // Nothing when the user cancels. An empty initial path keeps what the dialog
  // showed last time in this run.
  virtual std::optional<QString> askSaveFileName(const QString& title, const QString& initialPath) = 0;
  virtual std::optional<QString> askOpenFileName(const QString& title, const QString& initialPath) = 0;
};

}  // namespace platform
