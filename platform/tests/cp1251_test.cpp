/*
 * Checks the Windows-1251 conversions in both directions, for UTF-8 strings and for QString, with
 * expected bytes written out so that two matching mistakes cannot cancel out.
 */
#include <gtest/gtest.h>

#include "platform/cp1251.h"
#include "platform/cp1251_qt.h"

namespace {

TEST(Cp1251, CyrillicAndAsciiRoundTrip) {
  const std::string utf8 = "Загрузка DLL: Ёё №5 «ок»";
  const std::string bytes = platform::utf8ToCp1251(utf8);
  EXPECT_EQ(bytes, "\xC7\xE0\xE3\xF0\xF3\xE7\xEA\xE0 DLL: \xA8\xB8 \xB9" "5 \xAB\xEE\xEA\xBB");
  EXPECT_EQ(platform::cp1251ToUtf8(bytes), utf8);
}

TEST(Cp1251, EveryAssignedByteRoundTripsThroughUnicode) {
  for (int byte = 0; byte < 256; ++byte) {
    if (byte == 0x98) continue;  // the one byte the code page leaves unassigned
    const char32_t cp = platform::cp1251ToUnicode(static_cast<unsigned char>(byte));
    // The cast back to unsigned char matters: bytes from 0x80 up could otherwise compare as
    // negative numbers.
    EXPECT_EQ(static_cast<unsigned char>(platform::unicodeToCp1251(cp)), byte) << byte;
  }
}

TEST(Cp1251, CharactersOutsideTheCodePageBecomeQuestionMarks) {
  EXPECT_EQ(platform::utf8ToCp1251("a\xE2\x82\xAC\xE4\xB8\xAD"), "a\x88?");  // euro sign is in, CJK is not
  // Neither 0xFF nor a lead byte with nothing after it is a character, and each gives its own
  // question mark.
  EXPECT_EQ(platform::utf8ToCp1251("\xFF\xC3"), "??");                      // broken UTF-8
  EXPECT_EQ(platform::cp1251ToUtf8("\x98"), "\xEF\xBF\xBD");
}

TEST(Cp1251, QStringHelpersMatchTheCodec) {
  const QString text = QStringLiteral("Cуббота");  // Latin C, then Cyrillic
  const QByteArray bytes = platform::toCp1251(text);
  EXPECT_EQ(bytes, QByteArray("C\xF3\xE1\xE1\xEE\xF2\xE0"));
  EXPECT_EQ(platform::fromCp1251(bytes.constData()), text);
  // QString's comparison does not tell null from empty, so either result passes.
  EXPECT_EQ(platform::fromCp1251(static_cast<const char*>(nullptr)), QString());
}

TEST(Cp1251, ACharacterBeyondTheBmpIsOneQuestionMarkAsInTheUtf8Codec) {
  // The emoji takes two UTF-16 units yet gives one mark; the lone surrogate gives another.
  const QString text = QStringLiteral("a\U0001F600b") + QChar(0xD800) + QStringLiteral("c");  // a stray surrogate
  EXPECT_EQ(platform::toCp1251(text), QByteArray("a?b?c"));
  EXPECT_EQ(platform::utf8ToCp1251("a\xF0\x9F\x98\x80" "b"), "a?b");
}

}  // namespace
