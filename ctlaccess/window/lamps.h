#pragma once
// The four lamps of the information tab: 32 x 32 pixels, transparent around
// the lamp (the designed silver background is the transparent colour), so
// the tab's own background shows; painted when first shown.
#include <QLabel>
#include <QImage>
#include <array>

#include "ctlaccess/services/controller_info.h"

namespace ctlaccess {

// Grey, green, red and yellow, in the order of Lamp.
const std::array<QImage, 4>& LampImages();

// Shows `lamp` in `image` in place of what it showed, and names its colour in
// the accessible description, so screen readers and tests can tell the outcome.
void ShowLamp(QLabel* image, Lamp lamp);

}  // namespace ctlaccess
