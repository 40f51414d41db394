/*
 * Checks the lamp pictures pixel by pixel, then that a label takes the last lamp shown on it
 * together with its spoken colour. Pictures are looked up by the enum's value, so the order of
 * LampImages() has to follow Lamp.
 */
#include <gtest/gtest.h>

#include <QLabel>

#include "ctlaccess/window/lamps.h"

namespace {

using ctlaccess::Lamp;

struct LampCase {
  Lamp lamp;
  const char16_t* description;
  // Judges by channel ratios, not exact shades: yellow needs red and green each above twice the
  // blue.
  std::function<bool(const QColor&)> colourOfItsCentre;
};

TEST(LampImages, AreFourRoundLampsOnATransparentGroundEachInItsColour) {
  const LampCase cases[] = {
      {Lamp::Grey, u"Лампа: серая", [](const QColor& c) { return c.red() == c.green() && c.green() == c.blue(); }},
      {Lamp::Green, u"Лампа: зелёная", [](const QColor& c) { return c.green() > 2 * c.red() && c.green() > 2 * c.blue(); }},
      {Lamp::Red, u"Лампа: красная", [](const QColor& c) { return c.red() > 2 * c.green() && c.red() > 2 * c.blue(); }},
      {Lamp::Yellow, u"Лампа: жёлтая", [](const QColor& c) { return c.red() > 2 * c.blue() && c.green() > 2 * c.blue(); }},
  };
  for (const LampCase& c : cases) {
    const QImage& image = ctlaccess::LampImages()[static_cast<std::size_t>(c.lamp)];
    EXPECT_EQ(image.size(), QSize(32, 32));
    for (const QPoint corner : {QPoint(0, 0), QPoint(31, 0), QPoint(0, 31), QPoint(31, 31)}) {
      EXPECT_EQ(image.pixelColor(corner).alpha(), 0);
    }
    EXPECT_TRUE(c.colourOfItsCentre(image.pixelColor(20, 20))) << image.pixelColor(20, 20).name().toStdString();
    EXPECT_EQ(image.pixelColor(20, 20).alpha(), 255);
  }
}

TEST(ShowLamp, ReplacesThePictureAndNamesTheColour) {
  QLabel image;
  ctlaccess::ShowLamp(&image, Lamp::Red);
  // The second call must win over the first, in the picture and in the description.
  ctlaccess::ShowLamp(&image, Lamp::Yellow);
  // QImage equality also compares pixel formats, hence the conversion to the pixmap's own.
  EXPECT_EQ(image.pixmap().toImage(), ctlaccess::LampImages()[3].convertToFormat(image.pixmap().toImage().format()));
  EXPECT_EQ(image.accessibleDescription(), QStringLiteral("Лампа: жёлтая"));
}

}  // namespace
