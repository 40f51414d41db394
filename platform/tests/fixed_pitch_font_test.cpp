// Run in each font set (tests/support/font_sets) as well as with the
// machine's own fonts: the font for columns must line up whatever the desktop
// calls monospace, and Qt's fixedPitch() is not asked.
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontInfo>

#include "platform/fixed_pitch_font.h"

namespace {

// What the columns of the programs hold: digits, hex, signs, Russian words.
const QString kColumnText = QStringLiteral("0123456789ABCDEF -> <- [ ] : . , ( ) iWmЖШщыЮ Последнее включение");

// In a font set the choice is also named: the set's monospace font when it
// is fixed in fact, else the first fixed font of the fallback list.
TEST(FixedPitchFont, DrawsEveryLetterOfTheColumnsWithTheSameAdvance) {
  const QFont font = platform::FixedPitchFont();
  EXPECT_TRUE(platform::DrawsEqualAdvances(font, kColumnText)) << QFontInfo(font).family().toStdString();
  const QString expected = qEnvironmentVariable("CTL_FONT_SET_FIXED");
  if (!expected.isEmpty()) EXPECT_EQ(QFontInfo(font).family(), expected);
}

TEST(FixedPitchFont, KeepsTheDesktopsFixedFontSize) {
  EXPECT_EQ(platform::FixedPitchFont().pointSizeF(), QFontDatabase::systemFont(QFontDatabase::FixedFont).pointSizeF());
}

TEST(DrawsEqualAdvances, TellsWideFromNarrowLettersInAProportionalFont) {
  QFont proportional(QStringLiteral("DejaVu Sans"));
  if (QFontInfo(proportional).family() != QStringLiteral("DejaVu Sans")) GTEST_SKIP() << "DejaVu Sans not installed";
  EXPECT_FALSE(platform::DrawsEqualAdvances(proportional, u"iW"));
  EXPECT_TRUE(platform::DrawsEqualAdvances(proportional, u"WWW"));
  EXPECT_TRUE(platform::DrawsEqualAdvances(proportional, u""));
}

}  // namespace
