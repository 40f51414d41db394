/*
 * Derives a link's character timing from its port settings and ties the settings reader to this
 * library's own folder.
 */
#include "zrvclnk/link_settings.h"

#include <algorithm>

#include "zrvclnk/library_location.h"

namespace zrvclnk {

LineTiming lineTiming(const PortSettings& settings, Duration linkGapFloor) {
  LineTiming timing;
  timing.baud = settings.baud == 0 ? 9600 : settings.baud;
  // Start bit, data bits, optional parity bit, stop bits: 8 data bits with odd parity and 1 stop
  // bit give 11.
  timing.bitsPerCharacter =
      static_cast<unsigned>(1 + settings.dataBits + (settings.parity == Parity::None ? 0 : 1) + settings.stopBits);
  timing.responseTimeout = settings.responseTimeout;
  timing.gapFloor = std::max(linkGapFloor, settings.frameGap);
  return timing;
}

QString settingsFilePath() { return linklib::settingsFilePath(libraryDirectory()); }

PortSettings effectiveSettings(int port) { return linklib::effectiveSettings(libraryDirectory(), port); }

}  // namespace zrvclnk
