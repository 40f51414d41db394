/*
 * Checks how a port's settings and its link's gap floor become the line's timing.
 */
#include "zrvclnk/link_settings.h"

#include <gtest/gtest.h>

namespace {

using zrvclnk::Duration;

// The larger value wins: 400 beats a floor of 20, but 50 loses to the default floor of 100.
TEST(LineTimingOfALink, FrameGapIsTheLinksFloorUnlessTheSettingAsksForMore) {
  zrvclnk::PortSettings settings = zrvclnk::defaultSettings(0);
  EXPECT_EQ(zrvclnk::lineTiming(settings).frameGap().count(), 100);
  EXPECT_EQ(zrvclnk::lineTiming(settings, Duration(20)).frameGap().count(), 20);
  settings.frameGap = Duration(400);
  EXPECT_EQ(zrvclnk::lineTiming(settings, Duration(20)).frameGap().count(), 400);
  settings.frameGap = Duration(50);
  EXPECT_EQ(zrvclnk::lineTiming(settings).frameGap().count(), 100);
}

// One start bit, eight data bits, one parity bit and two stop bits make 12.
TEST(LineTimingOfALink, CountsParityAndStopBitsInACharacter) {
  zrvclnk::PortSettings settings = zrvclnk::defaultSettings(0);
  settings.parity = zrvclnk::Parity::Even;
  settings.stopBits = 2;
  EXPECT_EQ(zrvclnk::lineTiming(settings).bitsPerCharacter, 12u);
}

}  // namespace
