/*
 * Checks the supply readings from the raw answer to the text on the tab. The plain tests feed
 * fixed floats and bytes to the formatter and the decoder. The PowerTest cases press the button
 * through BtnUClick against a scripted controller, and the texts it shows collect in shown_, whose
 * order tells whether the old text went before the request was sent.
 */
#include "ctlaccess/services/power.h"

#include <cmath>
#include <limits>

#include "ctlaccess/services/object_read.h"
#include "ctlaccess/services/tests/services_fixture.h"

namespace {

using namespace ctlaccess;
using servicestest::Bytes;
using servicestest::hex;
using servicestest::ServicesTest;

// Six is a minimum width: 50.00 gets one leading space, while -1234.50 takes eight characters and
// shifts whatever follows it. Rounding is to two decimals, so 0.004 gives 0.00 and 0.006 gives
// 0.01; nan and inf are padded the same way.
TEST(PowerText, SixCharactersTwoDecimalsEach) {
  constexpr float inf = std::numeric_limits<float>::infinity();
  struct Case {
    PowerReadings readings;
    const char* text;
  };
  const Case cases[] = {
      {{230.5f, 50.0f, 35.25f}, "Uпит=230.50,  Fпит= 50.00,  tв.к= 35.25"},
      {{1234.5f, 0.0f, -5.5f}, "Uпит=1234.50,  Fпит=  0.00,  tв.к= -5.50"},
      {{-1234.5f, 0.004f, 0.006f}, "Uпит=-1234.50,  Fпит=  0.00,  tв.к=  0.01"},
      {{std::nanf(""), inf, -inf}, "Uпит=   nan,  Fпит=   inf,  tв.к=  -inf"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatPowerReadings(c.readings), QString::fromUtf8(c.text)) << c.text;
}

TEST(PowerText, LabelsMixLatinAndCyrillicLetters) {
  const QString text = FormatPowerReadings({1, 2, 3});
  // With six-character numbers a label starts every 14 characters: 4 for the label, 1 for "=", 6
  // for the number, 3 for the comma and two spaces.
  const QStringList labels = {text.mid(0, 4), text.mid(14, 4), text.mid(28, 4)};
  EXPECT_EQ(labels, (QStringList{QStringLiteral("Uпит"), QStringLiteral("Fпит"), QStringLiteral("tв.к")}));
  EXPECT_EQ(labels[0][0].unicode(), u'U');
  EXPECT_EQ(labels[1][0].unicode(), u'F');
  EXPECT_EQ(labels[2][0].unicode(), u't');
  for (const QString& label : labels) {
    for (QChar letter : label.mid(1)) EXPECT_TRUE(letter == u'.' || letter.script() == QChar::Script_Cyrillic);
  }
}

TEST(PowerReadingsBytes, ThreeLittleEndianSingles) {
  // 00 80 66 43 is the single 0x43668000, which is 230.5.
  const Bytes bytes = hex("00 80 66 43 00 00 48 42 00 00 0D 42");
  const PowerReadings readings = PowerReadings::fromBytes(std::span<const uint8_t, 12>(bytes.data(), 12));
  EXPECT_EQ(readings.voltage, 230.5f);
  EXPECT_EQ(readings.frequency, 50.0f);
  EXPECT_EQ(readings.temperature, 35.25f);
}

class PowerTest : public ServicesTest {
 protected:
  void click() {
    BtnUClick(state_, [this](const QString& text) { shown_.push_back(text); });
  }
  std::vector<QString> shown_;
};

TEST_F(PowerTest, EmptiesTheTextThenShowsTheReadings) {
  bool emptiedBeforeTheRequest = false;
  scripted::script().controller = [&](const Bytes& frame) {
    emptiedBeforeTheRequest = shown_ == std::vector<QString>{QString()};
    return objectAnswer(frame, hex("00 80 66 43 00 00 48 42 00 00 0D 42"));
  };
  click();
  ASSERT_EQ(frames().size(), 1u);
  EXPECT_EQ(hex(frames()[0]), "21 02 04 0C 0C 00");
  EXPECT_TRUE(emptiedBeforeTheRequest);
  EXPECT_EQ(shown_.back(), QStringLiteral("Uпит=230.50,  Fпит= 50.00,  tв.к= 35.25"));
  EXPECT_EQ(state_.link.Busy, 0);
}

TEST_F(PowerTest, AFailureLeavesTheTextEmpty) {
  scripted::script().answers.push_back({-13, {}});
  click();
  EXPECT_EQ(shown_, std::vector<QString>{QString()});
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].caption, QStringLiteral("ctlaccess :\"Получить данные по питанию\""));
}

TEST_F(PowerTest, AShortAnswerNeverShowsAnEarlierReading) {
  answerWith(hex("00 80 66 43 00 00 48 42 00 00 0D 42"));
  click();
  // The length field says 4 and four data bytes follow, where the readings need 12. The first
  // click's text is cleared from shown_ so that a stale reading would stand out.
  scripted::script().answers.push_back({0, hex("21 02 04 0C 04 00 00 00 C8 42")});
  shown_.clear();
  click();
  EXPECT_EQ(shown_, std::vector<QString>{QString()});
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].text, ShortAnswerText(4, 12));
}

}  // namespace
