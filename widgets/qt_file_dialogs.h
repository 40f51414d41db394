#pragma once
#include <QFileDialog>

#include "platform/file_dialogs.h"

namespace widgets {

// The file dialogs of a window: its own save and open dialogs, each keeping
// its filters and last folder between calls. Qt's own dialog shows a file's
// size and date in the system's language, whatever the texts around them:
// these show them in Russian, as the rest of the dialog.
class QtFileDialogs final : public platform::FileDialogs {
 public:
  QtFileDialogs(QFileDialog* save, QFileDialog* open);
  std::optional<QString> askSaveFileName(const QString& title, const QString& initialPath) override;
  std::optional<QString> askOpenFileName(const QString& title, const QString& initialPath) override;

 private:
  QFileDialog* save_;
  QFileDialog* open_;
};

// Makes `dialog` show files' sizes and dates in Russian.
void showFileDetailsInRussian(QFileDialog* dialog);

}  // namespace widgets
