/*
 * Checks how a filter string of texts and patterns separated by "|" becomes Qt's list of name
 * filters.
 */
#include <gtest/gtest.h>

#include "platform/file_dialog_filters.h"

namespace {

TEST(FileDialogFilters, KeepTheTextsAndMatchEveryFileAndEitherCase) {
  // "*.*" turns into "*" because Qt would match it just against names that hold a dot.
  EXPECT_EQ(platform::qtNameFilters(QStringLiteral("Все файлы (*.*)|*.*|Журналы (*.dat)|*.DAT|BIN-файлы (*.bin)|*.BIN")),
            (QStringList{QStringLiteral("Все файлы (*.*) (*)"), QStringLiteral("Журналы (*.dat) (*.dat *.DAT)"),
                         QStringLiteral("BIN-файлы (*.bin) (*.bin *.BIN)")}));
  EXPECT_EQ(platform::qtNameFilters(QStringLiteral("Журнал (*.dat)|*.dat|Все файлы (*.*, *)|*.*;*")),
            (QStringList{QStringLiteral("Журнал (*.dat) (*.dat *.DAT)"), QStringLiteral("Все файлы (*.*, *) (*)")}));
}

}  // namespace
