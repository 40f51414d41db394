/*
 * Walks the library's error table and checks the rules its users lean on: codes are negative and
 * unique, texts are complete, and only some codes are worth a retry. Texts and retry classes are
 * also asked for by number, as a caller holding a bare code does. The table and its printed
 * document must change together.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "zrvclnk/link_error.h"

namespace {

using zrvclnk::LinkError;
using zrvclnk::RetryClass;
using zrvclnk::toCode;

TEST(ErrorTable, EveryCodeIsNegativeUniqueAndHasAText) {
  std::set<std::int32_t> seen;
  for (const auto& info : zrvclnk::errorTable()) {
    const std::int32_t code = toCode(info.code);
    EXPECT_LT(code, 0);
    // insert reports false in second when the code was already there, which catches two entries
    // sharing a number.
    EXPECT_TRUE(seen.insert(code).second) << code;
    EXPECT_FALSE(std::string(info.text).empty()) << code;
    // A brace left in the finished text would be a placeholder that errorText did not fill in.
    EXPECT_EQ(zrvclnk::errorText(code).find('{'), std::string::npos) << code;
  }
}

TEST(ErrorTable, OnlyLineTroubleIsWorthRetrying) {
  const std::set<LinkError> worthRetrying{LinkError::Timeout, LinkError::Checksum, LinkError::WrongAddress,
                                          LinkError::Noise, LinkError::AnswerMismatch};
  for (const auto& info : zrvclnk::errorTable()) {
    // Checked in both directions: a listed code that is not retried fails, and so does a new
    // retryable code not added to the list.
    const bool retry = zrvclnk::retryClass(toCode(info.code)) == RetryClass::WorthRetrying;
    EXPECT_EQ(retry, worthRetrying.contains(info.code)) << toCode(info.code);
  }
}

TEST(ErrorTable, StoppedByTheUserIsMinus51AndHasItsOwnText) {
  EXPECT_EQ(toCode(LinkError::Stopped), -51);
  EXPECT_NE(zrvclnk::errorText(-51).find("остановлен"), std::string::npos);
  EXPECT_EQ(zrvclnk::retryClass(-51), RetryClass::Useless);
}

TEST(ErrorTable, PermissionTextNamesTheGroupThatGivesAccess) {
  EXPECT_EQ(zrvclnk::errorText(toCode(LinkError::Permission)),
            "Нет доступа к устройству порта: пользователь должен входить в группу dialout "
            "(sudo usermod -aG dialout ИМЯ, затем войти в систему заново)");
  EXPECT_EQ(zrvclnk::errorText(toCode(LinkError::Permission), "uucp"),
            "Нет доступа к устройству порта: пользователь должен входить в группу uucp "
            "(sudo usermod -aG uucp ИМЯ, затем войти в систему заново)");
  // A text that names no group ignores the second argument.
  EXPECT_EQ(zrvclnk::errorText(toCode(LinkError::Timeout), "uucp"), zrvclnk::errorText(toCode(LinkError::Timeout)));
}

TEST(ErrorTable, UnknownCodeIsNamedInItsTextAndNotWorthRetrying) {
  EXPECT_NE(zrvclnk::errorText(-777).find("-777"), std::string::npos);
  EXPECT_EQ(zrvclnk::retryClass(-777), RetryClass::Useless);
}

TEST(ErrorTable, TheDocumentShowsEveryCodeWithItsTextAndClass) {
  std::ifstream file(ZRVCLNK_DOC_PATH);
  ASSERT_TRUE(file.is_open());
  std::stringstream document;
  document << file.rdbuf();
  for (const auto& info : zrvclnk::errorTable()) {
    // Builds the exact table row, "| code | text | class |", so a changed space or word in either
    // place fails.
    const std::string row = "| " + std::to_string(toCode(info.code)) + " | " + zrvclnk::errorText(toCode(info.code)) +
                            " | " + std::to_string(static_cast<int>(info.retry)) + " |";
    EXPECT_NE(document.str().find(row), std::string::npos) << row;
  }
}

}  // namespace
