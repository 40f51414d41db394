/*
 * Picks the window for dialogs to open over: the active modal one first, otherwise the
 * application's active window, which may be null.
 */
#include "zrvclnk/dialogs/widget_names.h"

#include <QApplication>

namespace zrvclnk::dialogs {

QWidget* hostWindow() {
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  return QApplication::activeWindow();
}

}  // namespace zrvclnk::dialogs
