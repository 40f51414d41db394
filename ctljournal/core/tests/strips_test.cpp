// The strips' layout: units read from names, the three arrangements, and
// sixteen colours told apart.
#include <gtest/gtest.h>

#include <cmath>

#include "ctljournal/core/strips.h"

namespace ctljournal {
namespace {

TEST(Strips, AUnitIsWhatFollowsTheLastCommaWhenItLooksLikeOne) {
  struct Case {
    QString name;
    QString measured;
    QString unit;
  };
  // A unit is split off only when both sides of the comma hold something and the right side looks
  // like a unit. A bare number, a long phrase, an empty name or an empty tail leaves the whole
  // name as it was, comma included, with no unit.
  const Case cases[] = {
      {QStringLiteral("Т \"подачи\", °C"), QStringLiteral("Т \"подачи\""), QStringLiteral("°C")},
      {QStringLiteral("Давление, кгс/см2"), QStringLiteral("Давление"), QStringLiteral("кгс/см2")},
      {QStringLiteral("Клапан, %"), QStringLiteral("Клапан"), QStringLiteral("%")},
      {QStringLiteral("Насос 1, 2"), QStringLiteral("Насос 1, 2"), QString()},
      {QStringLiteral("Давление"), QStringLiteral("Давление"), QString()},
      {QStringLiteral("Уровень, метров водяного столба"), QStringLiteral("Уровень, метров водяного столба"), QString()},
      {QStringLiteral(", м"), QStringLiteral(", м"), QString()},
      {QStringLiteral("Уровень,"), QStringLiteral("Уровень,"), QString()},
  };
  for (const Case& c : cases) {
    const NameAndUnit split = splitUnit(c.name);
    EXPECT_EQ(split.name, c.measured) << c.name.toStdString();
    EXPECT_EQ(split.unit, c.unit) << c.name.toStdString();
  }
}

TEST(Strips, ArrangementsOfTheChosenVariables) {
  // Units are indexed by variable, not by position among the chosen ones: variable 5 has the last
  // entry, бар.
  const std::vector<QString> units{QStringLiteral("°C"), QString(), QStringLiteral("бар"),
                                   QStringLiteral("°C"), QString(), QStringLiteral("бар")};
  // The order is deliberately not ascending, so that a result sorted by variable number would
  // fail.
  const std::vector<std::size_t> chosen{5, 0, 1, 3, 4, 2};
  using Strips = std::vector<std::vector<std::size_t>>;
  EXPECT_EQ(arrangeStrips(chosen, units, StripArrangement::OnePerVariable), (Strips{{5}, {0}, {1}, {3}, {4}, {2}}));
  // Variable 5 opens the бар strip and 2 joins it later; 0 opens the °C strip and 3 joins it.
  // Variables 1 and 4 have no unit, and that is not a unit in common, so each gets a strip of its
  // own.
  EXPECT_EQ(arrangeStrips(chosen, units, StripArrangement::SharedByUnit), (Strips{{5, 2}, {0, 3}, {1}, {4}}));
  EXPECT_EQ(arrangeStrips(chosen, units, StripArrangement::AllNormalised), (Strips{chosen}));
  // Nothing chosen gives no strips at all, not one strip without lines.
  EXPECT_TRUE(arrangeStrips({}, units, StripArrangement::AllNormalised).empty());
}

// CIE 1976 colour difference in L*a*b* (D65): about 2.3 is the least a
// person notices; lines of a plot need far more.
double colourDifference(uint32_t a, uint32_t b) {
  auto lab = [](uint32_t rgb) {
    // Undoes the sRGB gamma curve, since the matrix below holds only for linear light. Values near
    // black lie on the curve's straight part.
    auto linear = [](uint32_t channel) {
      const double c = channel / 255.0;
      return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    const double r = linear(rgb >> 16 & 0xFF);
    const double g = linear(rgb >> 8 & 0xFF);
    const double bl = linear(rgb & 0xFF);
    // Dividing by the D65 white point brings white to x = y = z = 1, which gives L* = 100 and a* =
    // b* = 0.
    const double x = (0.4124 * r + 0.3576 * g + 0.1805 * bl) / 0.95047;
    const double y = 0.2126 * r + 0.7152 * g + 0.0722 * bl;
    const double z = (0.0193 * r + 0.1192 * g + 0.9505 * bl) / 1.08883;
    // The cube root gets too steep near zero, so small values take a straight line instead.
    auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116; };
    return std::array<double, 3>{116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
  };
  const auto p = lab(a);
  const auto q = lab(b);
  // The difference is the plain distance in L*a*b*; black against white comes to about 100, which
  // gives the limits 20 and 30 below their scale.
  return std::hypot(p[0] - q[0], p[1] - q[1], p[2] - q[2]);
}

TEST(Strips, SixteenColoursAreToldApartAndShowOnWhite) {
  for (std::size_t i = 0; i < kStripColours.size(); ++i) {
    EXPECT_GT(colourDifference(kStripColours[i], 0xFFFFFF), 30) << "colour " << i << " on white";
    // Starting at i + 1 compares each pair once and never a colour with itself, whose difference
    // would be 0.
    for (std::size_t j = i + 1; j < kStripColours.size(); ++j) {
      EXPECT_GT(colourDifference(kStripColours[i], kStripColours[j]), 20) << "colours " << i << " and " << j;
    }
  }
  // Past the last colour the palette starts again, so a seventeenth line gets the first colour.
  EXPECT_EQ(stripColour(16), stripColour(0));
}

}  // namespace
}  // namespace ctljournal
