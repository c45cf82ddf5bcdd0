/*
 * Pins down the text form of date-times, the day numbering beneath it and the tolerance of the
 * equality test.
 */
#include "core/date_time.h"

#include <gtest/gtest.h>

#include "platform/date_time.h"
#include "platform/exceptions.h"

namespace {

TEST(DateTime, TextFormIsIsoLike) {
  struct Case {
    int y, mo, d, h, mi, s, ms;
    const char* want;
  };
  // The rows cover short years, a leap day and both sides of day 0; 1899-12-30 at midnight has the
  // value 0 and still prints as a full date.
  const Case cases[] = {
      {2013, 3, 5, 7, 4, 9, 0, "2013-03-05T07:04:09"},
      {987, 6, 15, 23, 59, 59, 999, "987-06-15T23:59:59"},  // year not padded, ms dropped
      {1899, 12, 30, 0, 0, 0, 0, "1899-12-30T00:00:00"},
      {1899, 12, 29, 6, 0, 0, 0, "1899-12-29T06:00:00"},
      {2000, 2, 29, 12, 30, 0, 0, "2000-02-29T12:30:00"},
      {9999, 12, 31, 23, 59, 59, 0, "9999-12-31T23:59:59"},
      {1, 1, 1, 0, 0, 1, 0, "1-01-01T00:00:01"},
  };
  for (const auto& c : cases) {
    const auto v = plat::EncodeDateTime(c.y, c.mo, c.d, c.h, c.mi, c.s, c.ms);
    EXPECT_EQ(TXDateTime::FromDateTime(v).ToText(), c.want);
  }
}

TEST(DateTime, DayCountsFollowTheClassLibrary) {
  EXPECT_EQ(plat::EncodeDate(1899, 12, 30), 0);
  EXPECT_EQ(plat::EncodeDate(1900, 1, 1), 2);
  EXPECT_EQ(plat::EncodeDate(2013, 3, 5), 41338);
  // Before the epoch the fraction counts forward into the day.
  EXPECT_DOUBLE_EQ(plat::EncodeDateTime(1899, 12, 29, 6, 0, 0, 0), -1.25);
  // Decoding reverses it: -1 selects the 29th, and the fraction 0.25 is 6 of 24 hours, counted
  // forward despite the sign.
  const auto p = plat::DecodeDateTime(-1.25);
  EXPECT_EQ(p.Day, 29);
  EXPECT_EQ(p.Hour, 6);
  EXPECT_THROW(plat::EncodeDate(2013, 2, 29), plat::EConvertError);
  double v;
  // The Try form answers false for hour 24, where EncodeDate above throws for an impossible day.
  EXPECT_FALSE(plat::TryEncodeDateTime(2013, 1, 1, 24, 0, 0, 0, v));
}

TEST(DateTime, EqualityAllowsLessThanAMillisecond) {
  const auto a = TXDateTime::FromDateTime(plat::EncodeDateTime(2013, 3, 5, 7, 4, 9, 0));
  // Offsets are added to the raw value because the encoder takes whole milliseconds only and could
  // not express 0.4.
  const auto b = TXDateTime::FromDateTime(a.Value + 0.4 * plat::kOneMillisecond);
  const auto c = TXDateTime::FromDateTime(a.Value + 2 * plat::kOneMillisecond);
  EXPECT_TRUE(a.Equals(b));
  EXPECT_FALSE(a.Equals(c));
  EXPECT_TRUE(TXDateTime().IsEmpty());
}

}  // namespace
