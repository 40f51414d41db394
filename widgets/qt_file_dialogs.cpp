#include "widgets/qt_file_dialogs.h"

#include <QFileInfo>

namespace widgets {
namespace {

std::optional<QString> run(QFileDialog& dialog, const QString& title, const QString& initialPath) {
  dialog.setWindowTitle(title);
  if (!initialPath.isEmpty()) {
    const QFileInfo initial(initialPath);
    dialog.setDirectory(initial.absolutePath());
    dialog.selectFile(initial.fileName());
  }
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().front();
}

}  // namespace

std::optional<QString> QtFileDialogs::askSaveFileName(const QString& title, const QString& initialPath) {
  return run(*save_, title, initialPath);
}

std::optional<QString> QtFileDialogs::askOpenFileName(const QString& title, const QString& initialPath) {
  return run(*open_, title, initialPath);
}

}  // namespace widgets
