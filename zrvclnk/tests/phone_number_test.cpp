/*
 * Checks what a typed phone number becomes before it is dialled: a table of typed strings runs
 * through dialString, which gives the cleaned number or nothing, and a separate test covers blank
 * numbers, which mean a direct line.
 */
#include "zrvclnk/phone_number.h"

#include <gtest/gtest.h>

namespace {

struct PhoneCase {
  const char* typed;
  const char* dialled;  // nullptr: refused
};

// GoogleTest finds this by argument type and uses it to show a failing case; bytes outside
// printable ASCII come out as hex, so "\r" reads \xd.
void PrintTo(const PhoneCase& c, std::ostream* out) {
  for (const char* p = c.typed; *p != 0; ++p) {
    // Without the cast a signed char such as 0xcd would print sign-extended, as ffffffcd.
    const auto byte = static_cast<unsigned char>(*p);
    if (byte >= 0x20 && byte < 0x7f) {
      *out << *p;
    } else {
      *out << "\\x" << std::hex << static_cast<int>(byte) << std::dec;
    }
  }
}

class DialString : public ::testing::TestWithParam<PhoneCase> {};

TEST_P(DialString, KeepsOnlyDialCharacters) {
  const PhoneCase c = GetParam();
  const auto dial = zrvclnk::dialString(c.typed);
  if (c.dialled == nullptr) {
    EXPECT_FALSE(dial.has_value()) << c.typed;
  } else {
    // Must stop the test here, since the next line dereferences the optional.
    ASSERT_TRUE(dial.has_value()) << c.typed;
    EXPECT_EQ(*dial, c.dialled);
  }
}

// The last two rows fix the length limit: 48 digits pass, 49 are refused. "WP," is refused
// although each of its characters is accepted beside digits.
INSTANTIATE_TEST_SUITE_P(
    Numbers, DialString,
    ::testing::Values(PhoneCase{"123", "123"}, PhoneCase{"8 (495) 123-45-67", "84951234567"},
                      PhoneCase{"9w,123", "9W,123"}, PhoneCase{"p8-800", "P8800"}, PhoneCase{"*70#", "*70#"},
                      PhoneCase{"T123", "T123"},
                      // A second command, a modifier that stays in command mode, a line break: refused.
                      PhoneCase{"123;H", nullptr}, PhoneCase{"123\rATH", nullptr}, PhoneCase{"123;", nullptr},
                      PhoneCase{"+7 495 1234567", nullptr}, PhoneCase{"12 A", nullptr},
                      PhoneCase{"\xcd\xee\xec\xe5\xf0", nullptr},  // Cyrillic in Windows-1251
                      PhoneCase{"- -", nullptr}, PhoneCase{"WP,", nullptr},
                      PhoneCase{"123456789012345678901234567890123456789012345678",
                                "123456789012345678901234567890123456789012345678"},
                      PhoneCase{"1234567890123456789012345678901234567890123456789", nullptr}));

TEST(DirectLine, EmptyOrBlankNumberMeansNoDialling) {
  EXPECT_TRUE(zrvclnk::isDirectLine(""));
  EXPECT_TRUE(zrvclnk::isDirectLine("   "));
  EXPECT_FALSE(zrvclnk::isDirectLine(" 1 "));
}

}  // namespace
