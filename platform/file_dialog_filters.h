#pragma once
#include <QStringList>

namespace platform {

// Turns a filter list written as "text|patterns|text|patterns" (patterns
// separated by ';') into Qt name filters that show the same texts once the
// dialog hides filter details. "*.*" becomes "*", since on this platform a
// file name need not have a point, and extensions match in either case.
QStringList qtNameFilters(const QString& pipeSeparated);

}  // namespace platform
