#pragma once
// Controls as the programs' windows make them: each carries its design name as
// objectName and its hint as tool tip and accessible description, so screen
// readers and outside tests find it by the name the design gives it.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QToolButton>
#include <QWidget>

#include "widgets/glyphs.h"

namespace widgets {

// Names `widget` and gives it `hint` (when not empty) as tool tip and
// accessible description.
template <typename Widget>
Widget* named(Widget* widget, const char* name, const QString& hint = {}) {
  widget->setObjectName(QString::fromLatin1(name));
  if (!hint.isEmpty()) {
    widget->setToolTip(hint);
    widget->setAccessibleDescription(hint);
  }
  return widget;
}

// A picture-only speed button: its hint is also its accessible name.
QToolButton* pictureButton(QWidget* parent, const char* name, Glyph glyph, const QString& hint);

// A static text with a sunken border. It keeps its text as accessible name, so
// only a description of what it shows is set.
QLabel* sunkenText(QWidget* parent, const char* name, const QString& description, const QString& text = {});

// Fills `widget`'s background with the desktop's 3D light colour, the light
// edge of raised controls, as some static texts of the forms are designed.
void paintOn3DLight(QWidget* widget);

QLineEdit* lineEdit(QWidget* parent, const char* name, const QString& text, const QString& hint);

// A push button; without a hint its caption also describes it.
QPushButton* pushButton(QWidget* parent, const char* name, const QString& caption, const QString& hint = {});

}  // namespace widgets
