/*
 * Builds and runs the modal about box from the host's title, name and two remarks, adding the
 * library's own version. Each text goes through one helper that makes the label and puts it in the
 * layout, which also gives it to the dialog to own.
 */
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "zrvclnk/dialogs/host_windows.h"
#include "zrvclnk/dialogs/link_dialogs.h"
#include "zrvclnk/dialogs/window_support.h"

namespace zrvclnk::dialogs {

std::int32_t showAbout(const QString& title, const QString& name, const QString& remark1, const QString& remark2) {
  HostModalDialog dialog;
  dialog.setObjectName(QStringLiteral("DlgAbout"));
  dialog.setWindowTitle(title);
  dialog.setMinimumWidth(340);
  auto* layout = new QVBoxLayout(&dialog);
  const auto addText = [layout](const char* objectName, const QString& text, const QString& description) {
    auto* label = described(new QLabel(text), objectName, description);
    // The texts come from the caller: without this a QLabel guesses the format and would render
    // anything that looks like HTML.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    layout->addWidget(label);
    return label;
  };
  QLabel* nameLabel = addText("LblName", name, QStringLiteral("Название программы"));
  // font() gives a copy, so the change has to be set back on the label.
  QFont bold = nameLabel->font();
  bold.setBold(true);
  nameLabel->setFont(bold);
  addText("LblRemark1", remark1, QStringLiteral("Первое примечание"));
  addText("LblRemark2", remark2, QStringLiteral("Второе примечание"));
  addText("LblLibraryVersion",
          QStringLiteral("Библиотека связи zrvCLNK, версия %1").arg(QStringLiteral(ZRVCLNK_VERSION)),
          QStringLiteral("Версия библиотеки связи"));
  auto* buttons = named(new QDialogButtonBox(QDialogButtonBox::Ok), "BtnBox", QStringLiteral("Кнопки"),
                        QStringLiteral("Закрыть окно"));
  named(buttons->button(QDialogButtonBox::Ok), "BtnOk", QStringLiteral("OK"), QStringLiteral("Закрыть окно"));
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  layout->addWidget(buttons);
  dialog.exec();
  // The result is 0 however the window was closed.
  return 0;
}

}  // namespace zrvclnk::dialogs
