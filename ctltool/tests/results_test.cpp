// What linkcheck's text says of the line's byte rate: a rate the two sizes
// measured, or that they measured none.
#include <gtest/gtest.h>

#include "ctltool/results.h"

namespace {

QStringList byteRateLines(double byteRate, uint32_t nominalByteRate) {
  ctltool::LinkChecked checked;
  checked.check.byteRate = byteRate;
  checked.check.nominalByteRate = nominalByteRate;
  return ctltool::TextLines(checked).filter(QStringLiteral("byte rate"));
}

TEST(LinkCheckText, AMeasuredByteRateIsGivenWithTheBaudRatesOwn) {
  EXPECT_EQ(byteRateLines(912.4, 960), QStringList{QStringLiteral("byte rate: 912 a second, of 960 at the baud rate")});
  EXPECT_EQ(byteRateLines(912.4, 0), QStringList{QStringLiteral("byte rate: 912 a second")});
}

// Large answers as quick as small ones (bytes faster than the clock can
// tell), or a size without a sound answer: no rate, never "0 a second".
TEST(LinkCheckText, AByteRateNotMeasuredIsSaidSo) {
  EXPECT_EQ(byteRateLines(0, 960), QStringList{QStringLiteral("byte rate: not measured")});
}

}  // namespace
