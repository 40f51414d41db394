#pragma once
// What assistive technology reads in a window, checked over its whole
// accessible tree: the window's name is its title; a label that shows text
// is read as that text (what it means goes to its description, never in
// place of it); a label that shows nothing yet, and every control a user can
// reach, says what it is by an accessible name or description.
#include <QWidget>
#include <string>

namespace testsupport {

// One line for each place in `window`'s accessible tree that breaks the rules
// above; empty when assistive technology reads the window as it shows.
std::string AccessibilityFindings(QWidget* window);

}  // namespace testsupport
