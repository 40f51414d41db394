/*
 * Shows one modal box and blocks until it is answered: the type picks icon and buttons, and the
 * button pressed is translated back into a BoxAnswer.
 */
#include "widgets/qt_message_box.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>

namespace widgets {

using platform::BoxAnswer;
using platform::BoxType;

BoxAnswer QtMessageBoxes::show(const QString& text, const QString& caption, BoxType type) {
  // The defaults are those of a plain warning; the cases below change only what differs, so Error
  // keeps the single Ok button.
  QMessageBox::Icon icon = QMessageBox::Warning;
  QMessageBox::StandardButtons buttons = QMessageBox::Ok;
  switch (type) {
    case BoxType::Error: icon = QMessageBox::Critical; break;
    case BoxType::Question: icon = QMessageBox::Question; buttons = QMessageBox::Yes | QMessageBox::No; break;
    case BoxType::Warning: break;
    case BoxType::WarningYesNoCancel: buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel; break;
    case BoxType::WarningYesNo: buttons = QMessageBox::Yes | QMessageBox::No; break;
  }
  // A caption that names the program by its path shows it as the system writes paths.
  QMessageBox box(icon, QDir::toNativeSeparators(caption), text, buttons, QApplication::activeWindow());
  // The name ends in the enum's number, so reordering BoxType changes the names boxes are found
  // by.
  box.setObjectName(QStringLiteral("MessageBox%1").arg(static_cast<int>(type)));
  // Escape counts as Cancel where that button exists, as No in a yes-no box, and as Ok when it is
  // the only button.
  switch (box.exec()) {
    case QMessageBox::Yes: return BoxAnswer::Yes;
    case QMessageBox::No: return BoxAnswer::No;
    case QMessageBox::Cancel: return BoxAnswer::Cancel;
    default: return BoxAnswer::Ok;
  }
}

}  // namespace widgets
