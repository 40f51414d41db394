#include "ctltool/tool_text.h"

#include <QLocale>
#include <QTranslator>

// The translations are a resource of a static library, which a program
// brings in by name; Qt's macro must stand outside every namespace.
static void initTranslationResource() { Q_INIT_RESOURCE(ctltool_translations); }

namespace ctltool {

void InstallTranslation(QCoreApplication& application) {
  // The translations are built into the program: the locale's language, or
  // English, whose plural forms need a translation of their own.
  initTranslationResource();
  auto* translator = new QTranslator(&application);
  const QString folder = QStringLiteral(":/translations");
  if (translator->load(QLocale(), QStringLiteral("ctltool"), QStringLiteral("_"), folder) ||
      translator->load(QStringLiteral("ctltool_en"), folder)) {
    QCoreApplication::installTranslator(translator);
  } else {
    delete translator;
  }
}

}  // namespace ctltool
