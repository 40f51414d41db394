/*
 * Paints the lamp pictures in code and puts one of them into a label. The Lamp value serves as the
 * index into both the look table and the image array, so both have to keep the order of the enum.
 */
#include "ctlaccess/window/lamps.h"

#include <QPainter>
#include <QRadialGradient>

namespace ctlaccess {
namespace {

struct LampLook {
  QColor colour;
  const char16_t* description;
};

// In the order of Lamp.
const LampLook kLampLooks[] = {
    {QColor(128, 128, 128), u"Лампа: серая"},
    {QColor(0, 190, 0), u"Лампа: зелёная"},
    {QColor(220, 0, 0), u"Лампа: красная"},
    {QColor(240, 220, 0), u"Лампа: жёлтая"},
};

QImage paintLamp(const QColor& colour) {
  QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // The highlight is centred at (12, 12), up and left of the disc's centre at (16, 16), which
  // makes the lamp look rounded.
  QRadialGradient shine(QPointF(12, 12), 14);
  shine.setColorAt(0, colour.lighter(170));
  shine.setColorAt(1, colour);
  p.setPen(QPen(QColor(60, 60, 60), 1.5));
  p.setBrush(shine);
  p.drawEllipse(QPointF(16, 16), 12, 12);
  p.end();
  return image;
}

}  // namespace

const std::array<QImage, 4>& LampImages() {
  static const std::array<QImage, 4> images = {paintLamp(kLampLooks[0].colour), paintLamp(kLampLooks[1].colour),
                                                paintLamp(kLampLooks[2].colour), paintLamp(kLampLooks[3].colour)};
  return images;
}

void ShowLamp(QLabel* image, Lamp lamp) {
  // The value must lie in 0 to 3, as it indexes both tables directly.
  const auto index = static_cast<std::size_t>(lamp);
  image->clear();
  image->setPixmap(QPixmap::fromImage(LampImages()[index]));
  image->setAccessibleDescription(QString::fromUtf16(kLampLooks[index].description));
}

}  // namespace ctlaccess
