/*
 * Creates controls as children of the given parent, which then owns and deletes them, and sets
 * their names and hints through named. Only paintOn3DLight works on a widget that already exists.
 */
#include "widgets/controls.h"

namespace widgets {

QToolButton* pictureButton(QWidget* parent, const char* name, Glyph glyph, const QString& hint) {
  auto* button = named(new QToolButton(parent), name, hint);
  button->setIcon(glyphIcon(glyph));
  button->setIconSize(QSize(24, 24));
  button->setAutoRaise(true);
  button->setAccessibleName(hint);
  return button;
}

QLabel* sunkenText(QWidget* parent, const char* name, const QString& description, const QString& text) {
  // No hint is passed, so the label gets no tool tip; its description is set separately below.
  auto* label = named(new QLabel(text, parent), name);
  label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  label->setAccessibleDescription(description);
  return label;
}

void paintOn3DLight(QWidget* widget) {
  widget->setBackgroundRole(QPalette::Midlight);
  // The role only chooses the colour; without this the widget need not paint it.
  widget->setAutoFillBackground(true);
}

QLineEdit* lineEdit(QWidget* parent, const char* name, const QString& text, const QString& hint) {
  return named(new QLineEdit(text, parent), name, hint);
}

QPushButton* pushButton(QWidget* parent, const char* name, const QString& caption, const QString& hint) {
  auto* button = named(new QPushButton(caption, parent), name, hint);
  // An empty hint leaves the description unset in named, so the caption fills it.
  if (hint.isEmpty()) button->setAccessibleDescription(caption);
  return button;
}

}  // namespace widgets
