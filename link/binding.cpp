/*
 * Builds the list of paths where the link library may lie, loads the first one that opens, and
 * writes the addresses of its exports into the places named by a table. BindLinkLibrary makes the
 * table, LoadAndBindLibrary loads and reports, ResolveFunctionTable does the lookups. One number
 * carries the outcome through all of them: 0 is success, a negative value a kBind code, a positive
 * one the entry (from 1) whose name is missing.
 */
#include "link/binding.h"

#include <QStringList>

#include "platform/dynamic_library.h"
#include "platform/environment.h"

namespace linklib {
namespace {

// Our limits: a candidate path is used up to 1159 characters, a ZRV_DIR value
// up to 1110.
constexpr qsizetype kPathRoom = 1160;
constexpr std::size_t kEnvironmentRoom = 1111;

}  // namespace

// The parts are joined as they stand, so `programDir` must end with a slash: "/opt/z/" and
// "lib.so" give "/opt/z/lib.so", then "/opt/z/_SYS/lib.so".
QStringList LinkLibraryCandidates(const QString& fileName, const QString& programDir) {
  QStringList candidates{programDir + fileName, programDir + QStringLiteral("_SYS/") + fileName};
  // A folder of one character is the root "/", which has no parent to look in.
  if (programDir.size() > 1) {
    candidates << programDir + QStringLiteral("../") + fileName
               << programDir + QStringLiteral("../_SYS/") + fileName;
  }
  if (auto zrvDir = platform::readEnvironment("ZRV_DIR", kEnvironmentRoom)) {
    QString dir = *zrvDir;
    if (!dir.endsWith(u'/') && !dir.endsWith(u'\\')) dir += u'/';
    candidates << dir + fileName << dir + QStringLiteral("_SYS/") + fileName;
  }
  candidates << fileName;
  return candidates;
}

namespace {

// A candidate that fails to load does not end the search; the next one is tried.
void* loadFirstCandidate(const QString& fileName, const QString& programDir) {
  for (const QString& path : LinkLibraryCandidates(fileName, programDir)) {
    if (path.size() >= kPathRoom) continue;  // the path could not have been built
    if (void* module = platform::loadLibrary(path)) return module;
  }
  return nullptr;
}

QString boxText(int32_t result, const FunctionTableEntry* table, const QString& notFoundText) {
  const QString head = QStringLiteral("ОШИБКА вышла!\n\n ");
  switch (result) {
    case kBindTableIncomplete: return head + QStringLiteral("Программёр придурок.\n");
    case kBindTableEmpty: return head + QStringLiteral("Программёр придурок:\nСписок функций пуст!!!\n");
    case kBindNoFileName: return head + QStringLiteral("Программёр придурок:\nНет имени библиотеки!!!\n");
    case kBindNotFound: return notFoundText;
    default:
      // The result counts from 1: 3 means table[2]. Only positive results read the table, so it
      // may be null for the others.
      return head + QStringLiteral("В библиотеке нет имени:\n\"%1\"\n").arg(QString::fromLatin1(table[result - 1].name));
  }
}

}  // namespace

int32_t ResolveFunctionTable(void* module, const FunctionTableEntry* table) {
  if (module == nullptr || table == nullptr) return kBindTableIncomplete;
  int32_t i = 0;
  for (; table[i].name != nullptr && table[i].name[0] != '\0' && table[i].place != nullptr; ++i) {
    void* address = platform::findSymbol(module, table[i].name);
    if (address == nullptr) return i + 1;
    *table[i].place = address;
  }
  // No entry passed means that the first one was already the end mark.
  return i > 0 ? 0 : kBindTableEmpty;
}

int32_t LoadAndBindLibrary(const char* fileName, void** handlePlace, const FunctionTableEntry* table, bool errorBox,
                           const BindingHost& host) {
  int32_t result = kBindTableIncomplete;
  if (fileName != nullptr && handlePlace != nullptr && table != nullptr) {
    *handlePlace = nullptr;
    if (fileName[0] == '\0') {
      result = kBindNoFileName;
    } else if (void* module = loadFirstCandidate(QString::fromLocal8Bit(fileName), host.program.dir)) {
      result = ResolveFunctionTable(module, table);
      // The handle is stored only after a full binding, so it stays null on failure even though
      // some function places may be filled.
      if (result == 0) *handlePlace = module;
    } else {
      result = kBindNotFound;
    }
  }
  if (result == 0 || !errorBox || host.boxes == nullptr) return result;

  QString caption = host.program.fileName + QStringLiteral(": Загрузка DLL");
  if (fileName != nullptr && fileName[0] != '\0') {
    caption += QStringLiteral(" - \"%1\"").arg(QString::fromLocal8Bit(fileName));
  } else {
    caption += QStringLiteral(" - \"НЕТ ИМЕНИ БИБЛИОТЕКИ\"");
    // With the box shown, a null file name is returned as kBindNoFileName; without it the result
    // stays kBindTableIncomplete.
    result = kBindNoFileName;
  }
  const platform::BoxType type = result > 0 ? platform::BoxType::Warning : platform::BoxType::Error;
  host.boxes->show(boxText(result, table, host.notFoundText), caption, type);
  return result;
}

int32_t BindLinkLibrary(BoundLinkLibrary& library, const BindingHost& host) {
  // The table points into `library.functions` and is needed only during this call.
  auto table = makeLinkFunctionTable(library.functions);
  return LoadAndBindLibrary(kLinkLibraryFileName, &library.handle, table.data(), true, host);
}

}  // namespace linklib
