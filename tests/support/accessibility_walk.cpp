#include "tests/support/accessibility_walk.h"

#include <QAccessible>
#include <QLabel>
#include <QSet>
#include <QStringList>
#include <QTabWidget>
#include <QTextDocument>

namespace testsupport {
namespace {

// The text a label shows, as a reader of its rich text would see it.
QString shownText(const QLabel* label) {
  if (label->textFormat() == Qt::PlainText ||
      (label->textFormat() == Qt::AutoText && !Qt::mightBeRichText(label->text()))) {
    return label->text();
  }
  QTextDocument document;
  document.setHtml(label->text());
  return document.toPlainText();
}

QString nameOf(const QWidget* widget) {
  const QString name = widget->objectName();
  return name.isEmpty() ? QString::fromLatin1(widget->metaObject()->className()) : name;
}

// A control of ours that a user reaches with the keyboard. Panels and pages
// are read by what they hold, a page control by its tabs, and Qt's own parts
// of a control (its edit, list, scroll bars) speak for themselves.
bool isControl(const QWidget* widget) {
  const QString name = widget->objectName();
  return !name.isEmpty() && !name.startsWith(QLatin1String("qt_")) && widget->focusPolicy() != Qt::NoFocus &&
         qobject_cast<const QTabWidget*>(widget) == nullptr;
}

class Walk {
 public:
  void visit(QAccessibleInterface* node) {
    if (node == nullptr || !node->isValid()) return;
    auto* widget = qobject_cast<QWidget*>(node->object());
    if (widget != nullptr && !seen_.contains(widget)) {
      seen_.insert(widget);
      check(node, widget);
    }
    for (int i = 0; i < node->childCount(); ++i) visit(node->child(i));
  }

  QStringList findings;

 private:
  void check(QAccessibleInterface* node, QWidget* widget) {
    const QString name = node->text(QAccessible::Name);
    const QString description = node->text(QAccessible::Description);
    if (widget->isWindow()) {
      if (name != widget->windowTitle()) {
        findings << QStringLiteral("%1: window read as \"%2\", titled \"%3\"").arg(nameOf(widget), name,
                                                                                    widget->windowTitle());
      }
      return;
    }
    if (const auto* label = qobject_cast<const QLabel*>(widget); label != nullptr && label->pixmap().isNull()) {
      const QString text = shownText(label);
      if (!text.isEmpty() && name.simplified() != text.simplified()) {
        findings << QStringLiteral("%1: shows \"%2\", read as \"%3\"").arg(nameOf(widget), text, name);
      }
      if (text.isEmpty() && name.isEmpty() && description.isEmpty()) {
        findings << QStringLiteral("%1: shows nothing yet and has no description").arg(nameOf(widget));
      }
      return;
    }
    if (isControl(widget) && name.isEmpty() && description.isEmpty()) {
      findings << QStringLiteral("%1: neither an accessible name nor a description").arg(nameOf(widget));
    }
  }

  QSet<const QWidget*> seen_;
};

}  // namespace

std::string AccessibilityFindings(QWidget* window) {
  Walk walk;
  walk.visit(QAccessible::queryAccessibleInterface(window));
  return walk.findings.join(u'\n').toStdString();
}

}  // namespace testsupport
