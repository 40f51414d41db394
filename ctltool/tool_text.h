#pragma once
// ctltool's own words go through Qt's translations (translations/*.ts):
// English as written here, Russian under a Russian locale; a count goes
// through the plural forms (Text::tr("%n task(s)", nullptr, n)). Texts of the
// controller, of the libraries and of files are quoted as they are.
#include <QCoreApplication>
#include <QString>

namespace ctltool {

class Text {
  Q_DECLARE_TR_FUNCTIONS(Text)
};

// Loads the translation that the locale asks for; English needs none.
void InstallTranslation(QCoreApplication& application);

}  // namespace ctltool
