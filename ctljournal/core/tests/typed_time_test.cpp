// The go-to field takes a whole date and time as typed or pasted.
#include <gtest/gtest.h>

#include "ctljournal/core/typed_time.h"

namespace ctljournal {
namespace {

TEST(TypedTime, AWholeDateAndTimeAsTypedOrPasted) {
  using zarven::RecordTime;
  struct Case {
    QString text;
    std::optional<RecordTime> time;
  };
  // The digits after the separator are a decimal fraction and not a count of milliseconds: ",3" is
  // 300 ms and ",03" is 30 ms. No-break spaces, as pasted text may hold, count as spaces. The
  // refused texts fail in two ways: 30.02, 24:00 and 08:60 have the right shape but name no
  // moment, while four fraction digits, a two-digit year or an hour without minutes do not have
  // the shape at all.
  const Case cases[] = {
      {QStringLiteral("10.02.2024 08:30:30,000"), RecordTime{2024, 2, 10, 8, 30, 30, 0}},
      {QStringLiteral("10.02.2024 08:30:30.250"), RecordTime{2024, 2, 10, 8, 30, 30, 250}},
      {QStringLiteral("  10.02.2024\u00a0\u00a08:30:30,3 "), RecordTime{2024, 2, 10, 8, 30, 30, 300}},
      {QStringLiteral("10.02.2024 08:30:30,03"), RecordTime{2024, 2, 10, 8, 30, 30, 30}},
      {QStringLiteral("1.2.2024 8:05"), RecordTime{2024, 2, 1, 8, 5, 0, 0}},
      {QStringLiteral("10.02.2024"), RecordTime{2024, 2, 10, 0, 0, 0, 0}},
      {QStringLiteral("10.02.2024, 08:30"), RecordTime{2024, 2, 10, 8, 30, 0, 0}},
      {QStringLiteral("2024-02-10T08:30:30.500"), RecordTime{2024, 2, 10, 8, 30, 30, 500}},
      {QStringLiteral("2024-02-10 08:30:30"), RecordTime{2024, 2, 10, 8, 30, 30, 0}},
      {QStringLiteral("2024-02-10"), RecordTime{2024, 2, 10, 0, 0, 0, 0}},
      {QStringLiteral("30.02.2024 08:30"), std::nullopt},
      {QStringLiteral("10.02.2024 24:00"), std::nullopt},
      {QStringLiteral("10.02.2024 08:60"), std::nullopt},
      {QStringLiteral("10.02.2024 08:30:30,1234"), std::nullopt},
      {QStringLiteral("10.02.24 08:30"), std::nullopt},
      {QStringLiteral("10.02.2024 08"), std::nullopt},
      {QStringLiteral("завтра"), std::nullopt},
      {QString(), std::nullopt},
  };
  // The input is printed on failure, since the loop's line number alone would not tell which case
  // broke.
  for (const Case& c : cases) EXPECT_EQ(parseTypedTime(c.text), c.time) << c.text.toStdString();
}

}  // namespace
}  // namespace ctljournal
