/*
 * Asks for file names through two dialogs the window supplies, and puts a proxy model over their
 * file lists to rewrite two columns in Russian. Both ask methods go through run, which gives the
 * chosen path or nothing on cancel. The dialogs are held as plain pointers and not deleted here,
 * so they must outlive their use.
 */
#include "widgets/qt_file_dialogs.h"

#include <QFileInfo>
#include <QFileSystemModel>
#include <QIdentityProxyModel>

namespace widgets {
namespace {

// The columns of Qt's file dialog that Qt writes in the system's language.
constexpr int kSizeColumn = 1;
// Columns count from 0; column 2, the file type, is left to Qt's own text.
constexpr int kDateColumn = 3;

class RussianFileDetails final : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;

  QVariant data(const QModelIndex& index, int role) const override {
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    // Other roles, such as icons and alignment, and other columns pass through unchanged, as does
    // everything when the source is not a file system model.
    if (files == nullptr || role != Qt::DisplayRole ||
        (index.column() != kSizeColumn && index.column() != kDateColumn)) {
      return QIdentityProxyModel::data(index, role);
    }
    // The file model knows only its own indexes, so the proxy's index is mapped back first.
    const QFileInfo info = files->fileInfo(mapToSource(index));
    if (index.column() == kDateColumn) return russian_.toString(info.lastModified(), QLocale::ShortFormat);
    return info.isDir() ? QString() : russian_.formattedDataSize(info.size());
  }

 private:
  const QLocale russian_{QLocale::Russian, QLocale::Russia};
};

std::optional<QString> run(QFileDialog& dialog, const QString& title, const QString& initialPath) {
  dialog.setWindowTitle(title);
  // An empty path leaves the dialog in the folder it last showed. Otherwise "/data/a.dat" opens
  // /data with a.dat filled in.
  if (!initialPath.isEmpty()) {
    const QFileInfo initial(initialPath);
    dialog.setDirectory(initial.absolutePath());
    dialog.selectFile(initial.fileName());
  }
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().front();
}

}  // namespace

// The dialog is the proxy's parent and deletes it.
void showFileDetailsInRussian(QFileDialog* dialog) { dialog->setProxyModel(new RussianFileDetails(dialog)); }

QtFileDialogs::QtFileDialogs(QFileDialog* save, QFileDialog* open) : save_(save), open_(open) {
  for (QFileDialog* dialog : {save, open}) {
    // Null is accepted here, but the matching ask method dereferences its dialog and must not be
    // called then.
    if (dialog != nullptr) showFileDetailsInRussian(dialog);
  }
}

std::optional<QString> QtFileDialogs::askSaveFileName(const QString& title, const QString& initialPath) {
  return run(*save_, title, initialPath);
}

std::optional<QString> QtFileDialogs::askOpenFileName(const QString& title, const QString& initialPath) {
  return run(*open_, title, initialPath);
}

}  // namespace widgets
