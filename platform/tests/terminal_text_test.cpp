/*
 * Runs a table of texts through terminalText and compares each result with the text expected on
 * the terminal. Control characters are replaced one for one, so "\r\n" becomes two marks, while a
 * tab and Cyrillic letters pass unchanged.
 */
#include <gtest/gtest.h>

#include "platform/terminal_text.h"

namespace {

struct TextCase {
  const char* name;
  QString text;
  QString printed;
};

// GoogleTest finds this by argument type and prints the case's name instead of its raw fields.
void PrintTo(const TextCase& c, std::ostream* out) { *out << c.name; }

class TerminalText : public ::testing::TestWithParam<TextCase> {};

TEST_P(TerminalText, ReplacesEveryControlCharacterButTheTab) {
  const TextCase& c = GetParam();
  const QString printed = platform::terminalText(c.text);
  EXPECT_EQ(printed, c.printed) << printed.toStdString();
  // Checked apart from the expected text, so a control character missed in the table fails too.
  for (const QChar ch : printed) {
    EXPECT_TRUE(ch == u'\t' || ch.category() != QChar::Other_Control) << static_cast<int>(ch.unicode());
  }
}

const QChar kReplaced = QChar::ReplacementCharacter;

INSTANTIATE_TEST_SUITE_P(
    Texts, TerminalText,
    ::testing::Values(
        TextCase{"plain", QStringLiteral("Котельная №2, насосная"), QStringLiteral("Котельная №2, насосная")},
        TextCase{"empty", QString(), QString()},
        TextCase{"window title and clear screen", QStringLiteral("A\x1b]0;owned\x07\x1b[2JB"),
                 QStringLiteral("A%1]0;owned%1%1[2JB").arg(kReplaced)},
        TextCase{"line breaks", QStringLiteral("a\r\nb"), QStringLiteral("a%1%1b").arg(kReplaced)},
        TextCase{"DEL and a C1 escape", QStringLiteral("a") + QChar(0x7F) + QChar(0x9B) + QStringLiteral("2J"),
                 QStringLiteral("a") + kReplaced + kReplaced + QStringLiteral("2J")},
        TextCase{"a zero byte", QStringLiteral("a") + QChar(0) + QStringLiteral("b"),
                 QStringLiteral("a%1b").arg(kReplaced)},
        TextCase{"tab", QStringLiteral("COM2\t/dev/ttyS1"), QStringLiteral("COM2\t/dev/ttyS1")}),
    [](const ::testing::TestParamInfo<TextCase>& param) {
      std::string name = param.param.name;
      // GoogleTest takes only letters, digits and underscores here: "line breaks" becomes
      // "line_breaks".
      for (char& c : name) {
        if (c == ' ') c = '_';
      }
      return name;
    });

}  // namespace
