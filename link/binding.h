#pragma once
// Finding the link library at run time, loading it and filling a binding table
// from its exported names. Every program binds once at start and never unloads.
#include <QString>
#include <QStringList>
#include <cstdint>

#include "link/link_functions.h"
#include "platform/message_box.h"
#include "platform/program_location.h"

namespace linklib {

// The library file on this platform.
inline constexpr const char* kLinkLibraryFileName = CTL_LINK_LIBRARY_FILE_NAME;

inline constexpr int32_t kBindTableIncomplete = -1;  // no place for the handle or the table
inline constexpr int32_t kBindTableEmpty = -2;
inline constexpr int32_t kBindNoFileName = -3;
inline constexpr int32_t kBindNotFound = -4;

// Text of the box for a library found nowhere; dlgtest words it with a blank
// before the parenthesis.
inline const QString kNotFoundText = QStringLiteral("ОШИБКА вышла!\n\n Не смог найти библиотеку(DLL).\n");
inline const QString kNotFoundTextDlgtest = QStringLiteral("ОШИБКА вышла!\n\n Не смог найти библиотеку (DLL).\n");

// What binding needs from the program around it.
struct BindingHost {
  platform::ProgramLocation program;
  platform::MessageBoxes* boxes = nullptr;  // needed only when a box is asked for
  QString notFoundText = kNotFoundText;
};

// Fills the places of `table` from `module`. 0: all resolved; n > 0: entry n
// (from 1) is not exported, entries before it are filled; -1: no module or
// table; -2: the table has no entries.
int32_t ResolveFunctionTable(void* module, const FunctionTableEntry* table);

// Tries, in order: the program's folder, its "_SYS/", (unless the program sits
// in the root folder) its parent and the parent's "_SYS/", then the folder
// named by ZRV_DIR and its "_SYS/", then the system's default search. The
// parent candidates are taken from the program's folder, never from the
// current directory, so a library planted where the user stands is not loaded.
// LinkLibraryCandidates gives that list.
// On success stores the module in `handlePlace`. On failure shows the reason
// when `errorBox` is set.
QStringList LinkLibraryCandidates(const QString& fileName, const QString& programDir);
int32_t LoadAndBindLibrary(const char* fileName, void** handlePlace, const FunctionTableEntry* table, bool errorBox,
                           const BindingHost& host);

// ctlaccess's binding: the twelve functions, with the error box.
struct BoundLinkLibrary {
  void* handle = nullptr;
  LinkFunctions functions;
};
int32_t BindLinkLibrary(BoundLinkLibrary& library, const BindingHost& host);

}  // namespace linklib
