// Qt's own file dialog in Russian whatever the system's language: its texts,
// and the sizes, dates and file types it writes itself.
#include <gtest/gtest.h>

#include <QAbstractProxyModel>
#include <QFile>
#include <QFileSystemModel>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "widgets/qt_file_dialogs.h"
#include "widgets/qt_translations.h"

namespace widgets {
namespace {

// Lists one file of known size in a real dialog and reads its cells as the user would see them,
// comparing size and date with what QLocale gives for Russian.
TEST(QtFileDialogs, ShowSizesDatesAndTypesInRussian) {
  // Must come before the dialog is made, so that its texts and locale are Russian from the start.
  installRussianQtTexts();
  QTemporaryDir folder;
  QFile file(folder.filePath(QStringLiteral("journal.dat")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("abc");
  file.close();

  QFileDialog dialog;
  // A native dialog would draw its own list and never use the proxy model under test.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setViewMode(QFileDialog::Detail);
  // Constructing this installs the proxy, which is all the test needs; the null open dialog is
  // skipped.
  const QtFileDialogs dialogs(&dialog, nullptr);
  auto* proxy = dialog.proxyModel();
  ASSERT_NE(proxy, nullptr);
  auto* files = qobject_cast<QFileSystemModel*>(proxy->sourceModel());
  ASSERT_NE(files, nullptr);
  // The model reads folders in the background, so the spy is in place before the folder is set.
  QSignalSpy loaded(files, &QFileSystemModel::directoryLoaded);
  dialog.setDirectory(folder.path());
  // The count is checked first because wait only notices signals that arrive after it is called.
  ASSERT_TRUE(loaded.count() > 0 || loaded.wait(10000));
  // The Russian texts exist only in the proxy, so the file model's index is mapped to it.
  const QModelIndex name = proxy->mapFromSource(files->index(file.fileName()));
  ASSERT_TRUE(name.isValid());
  const QLocale russian(QLocale::Russian, QLocale::Russia);
  EXPECT_EQ(name.siblingAtColumn(1).data().toString(), russian.formattedDataSize(3));
  EXPECT_EQ(name.siblingAtColumn(3).data().toString(),
            russian.toString(QFileInfo(file).lastModified(), QLocale::ShortFormat));
  const QString type = name.siblingAtColumn(2).data().toString();
  // The exact type name is not fixed here; only two English words are ruled out.
  EXPECT_FALSE(type.contains(QStringLiteral("unknown"), Qt::CaseInsensitive)) << type.toStdString();
  EXPECT_FALSE(type.contains(QStringLiteral("document"), Qt::CaseInsensitive)) << type.toStdString();
}

}  // namespace
}  // namespace widgets
