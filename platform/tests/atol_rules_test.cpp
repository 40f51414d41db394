/*
 * Runs a table of texts through both overloads of atolRules, the UTF-8 view and the QString, and
 * expects the same number from the two.
 */
#include <gtest/gtest.h>

#include <QString>
#include <limits>

#include "platform/atol_rules.h"

namespace {

struct AtolCase {
  const char* text;
  int64_t value;
};

// Lets a failing case show its text in quotes, so blanks can be seen.
std::ostream& operator<<(std::ostream& out, const AtolCase& c) { return out << '"' << c.text << '"'; }

class AtolRules : public ::testing::TestWithParam<AtolCase> {};

TEST_P(AtolRules, ReadsLikeTheCLibrary) {
  EXPECT_EQ(platform::atolRules(std::string_view(GetParam().text)), GetParam().value);
  EXPECT_EQ(platform::atolRules(QString::fromUtf8(GetParam().text)), GetParam().value);
}

// A blank after the sign ends the number ("- 5" is 0), and values beyond 64 bits stop at the
// nearest limit. The last literal is split because "\x965" would be read as one longer escape.
INSTANTIATE_TEST_SUITE_P(
    Cases, AtolRules,
    ::testing::Values(AtolCase{"", 0}, AtolCase{"abc", 0}, AtolCase{"2001abc", 2001}, AtolCase{"  \t42", 42},
                      AtolCase{"-1", -1}, AtolCase{"+7", 7}, AtolCase{"- 5", 0}, AtolCase{"12x", 12},
                      AtolCase{"0012", 12}, AtolCase{"70000", 70000}, AtolCase{"1 2", 1}, AtolCase{"--3", 0},
                      AtolCase{"9223372036854775807", std::numeric_limits<int64_t>::max()},
                      AtolCase{"99999999999999999999", std::numeric_limits<int64_t>::max()},
                      AtolCase{"-9223372036854775808", std::numeric_limits<int64_t>::min()},
                      AtolCase{"-99999999999999999999", std::numeric_limits<int64_t>::min()},
                      AtolCase{"\xD0\x96" "5", 0}));

}  // namespace
