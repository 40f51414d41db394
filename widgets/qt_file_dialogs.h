#pragma once
#include <QFileDialog>

#include "platform/file_dialogs.h"

namespace widgets {

// The file dialogs of a window: its own save and open dialogs, each keeping
// its filters and last folder between calls.
class QtFileDialogs final : public platform::FileDialogs {
 public:
  QtFileDialogs(QFileDialog* save, QFileDialog* open) : save_(save), open_(open) {}
  std::optional<QString> askSaveFileName(const QString& title, const QString& initialPath) override;
  std::optional<QString> askOpenFileName(const QString& title, const QString& initialPath) override;

 private:
  QFileDialog* save_;
  QFileDialog* open_;
};

}  // namespace widgets
