#pragma once
// What the library's windows share.
#include <QHBoxLayout>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>

#include "zrvclnk/link_settings.h"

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

// A label is read as the text it shows; what that text means is its tool tip
// and accessible description, never a name in place of the text.
template <typename W>
W* described(W* widget, const char* objectName, const QString& description) {
  widget->setObjectName(QString::fromLatin1(objectName));
  widget->setAccessibleDescription(description);
  widget->setToolTip(description);
  return widget;
}

// A window over the host's that stays open beside it and is deleted when closed.
QWidget* makeLiveWindow(const char* objectName, const QString& title);
// Calls `refresh` now and four times a second while `window` lives; the
// library lets timers run while it waits on the line, so this follows a transfer.
void keepRefreshed(QWidget* window, const std::function<void()>& refresh);

// The row of buttons at the foot of a window: `extra`, then a Close button.
QHBoxLayout* closingButtons(QWidget* window, std::initializer_list<QWidget*> extra);

using PortWindows = std::array<QPointer<QWidget>, kPortCount>;
// Shows the window of `port`, made by `make` unless it is open already: one
// window per port, over the host's active window. 0, or the code for a port
// out of range.
std::int32_t showPortWindow(PortWindows& windows, int port, const std::function<QWidget*(int)>& make);

}  // namespace zrvclnk::dialogs
