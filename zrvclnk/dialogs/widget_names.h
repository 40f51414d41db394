#pragma once
#include <QString>
#include <QWidget>

namespace zrvclnk::dialogs {

// Every control is findable by name and explains itself: tool tip and
// accessible description carry the same text.
template <typename W>
W* named(W* widget, const char* objectName, const QString& name, const QString& description) {
  widget->setObjectName(QString::fromLatin1(objectName));
  widget->setAccessibleName(name);
  widget->setAccessibleDescription(description);
  widget->setToolTip(description);
  return widget;
}

// The host's active window, for dialogs to open over.
QWidget* hostWindow();

}  // namespace zrvclnk::dialogs
