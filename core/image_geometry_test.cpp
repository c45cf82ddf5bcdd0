/*
 * Checks the size, rectangle, colour and lookup-table helpers against fixed values. The tests
 * share no state, so they can run in any order. The expected numbers pin down edge behaviour that
 * callers can come to rely on: which sizes count as empty, how halves round, and what division by
 * zero gives in the table.
 */
#include "core/image_geometry.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace XMedia::Types;

// Empty means that a side is exactly zero, not that it is zero or less: {5, 0} is empty while {-1,
// -1} is not.
TEST(ImageGeometry, SizeTextAndEmptiness) {
  EXPECT_EQ((TXSize{0, 0}).ToText(), "0x0");
  EXPECT_EQ((TXSize{72, 72}).ToText(), "72x72");
  EXPECT_EQ((TXSize{-3, 5}).ToText(), "-3x5");
  EXPECT_TRUE((TXSize{5, 0}).IsEmpty());
  EXPECT_FALSE((TXSize{-1, -1}).IsEmpty());
  EXPECT_TRUE(IsEmptySize({0, 7}));
  TXSize s;
  s.Create(3, 4);
  EXPECT_EQ(s, (TXSize{3, 4}));
  s.Clear();
  EXPECT_TRUE(s.IsEmpty());
}

// The side that hits the box first sets the scale. For 100x50 in 60x20, width 60 would need height
// 30, which exceeds 20, so height 20 gives width 100 * 20 / 50 = 40. The large cases need 64-bit
// products: 100000 * 30000 is already 3000000000.
TEST(ImageGeometry, FitSizeNeverEnlargesAndRoundsHalvesToEven) {
  struct Case {
    int32_t sw, sh, bw, bh;
    TXSize want;
  };
  const Case cases[] = {
      {800, 600, 72, 72, {72, 54}},
      {600, 800, 72, 72, {54, 72}},
      {50, 40, 72, 72, {50, 40}},  // small: kept
      {0, 10, 72, 72, {0, 10}},    // no width: unchanged
      {10, -4, 72, 72, {10, -4}},
      {100, 50, 60, 20, {40, 20}},  // width-limited height too tall
      {4, 10, 5, 5, {2, 5}},        // 4 * 5 / 10 = 2
      {10, 5, 5, 100, {5, 2}},      // 5 * 5 / 10 = 2.5: to even
      {10, 15, 5, 100, {5, 8}},     // 7.5: to even (8)
      // Products beyond 32 bits (sizes from damaged headers).
      {100000, 100000, 30000, 30000, {30000, 30000}},
      {2000000000, 1000000000, 72, 72, {72, 36}},
      {3, 2000000000, 100000, 70000, {0, 70000}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FitSize(c.sw, c.sh, c.bw, c.bh), c.want)
        << c.sw << "x" << c.sh << " in " << c.bw << "x" << c.bh;
}

TEST(ImageGeometry, RectangleHelpers) {
  EXPECT_TRUE(RectIsEmpty(plat::Rect(5, 0, 5, 10)));
  // A bottom above the top counts as empty too, not just equal edges.
  EXPECT_TRUE(RectIsEmpty(plat::Rect(0, 3, 10, 2)));
  EXPECT_FALSE(RectIsEmpty(plat::Rect(0, 0, 1, 1)));
  EXPECT_EQ(RectHeight(plat::Rect(0, 3, 0, 10)), 7);
  EXPECT_EQ(ShiftRect(plat::Rect(1, 2, 3, 4), 10, -1), plat::Rect(11, 1, 13, 3));
  EXPECT_EQ(RectAtOrigin(plat::Rect(5, 6, 15, 26)), plat::Rect(0, 0, 10, 20));
  EXPECT_EQ(GrowRect(plat::Rect(0, 0, 10, 10), -1, -1), plat::Rect(1, 1, 9, 9));
  // Each edge moves outward by the given amount, so growing by 2 widens the rectangle by 4;
  // negative amounts shrink it.
  EXPECT_EQ(GrowRect(plat::Rect(0, 0, 10, 10), 2, 1), plat::Rect(-2, -1, 12, 11));
}

TEST(ImageGeometry, ColourTriples) {
  const TXRGBColor red = TXRGBColor::FromColor(255);
  EXPECT_EQ(red.Red, 255);
  EXPECT_EQ(red.ToColor(), 255);
  EXPECT_FALSE(red.IsGray());
  EXPECT_TRUE(TXRGBColor::FromColor(plat::RGB(9, 9, 9)).IsGray());
  const TXRGBColor face = TXRGBColor::FromColor(plat::clBtnFace);
  // A system colour is resolved to its actual value on the way in, so the constant itself does not
  // come back.
  EXPECT_EQ(face.ToColor(), plat::GetSysColor(plat::COLOR_BTNFACE));
  // Memory order blue, green, red.
  const TXRGBColor c = TXRGBColor::FromColor(plat::RGB(1, 2, 3));
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(&c)[0], 3);
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(&c)[2], 1);
}

TEST(ImageGeometry, LookupTables) {
  const auto& div = DivTable();
  EXPECT_EQ(div[255][1], 255);
  EXPECT_EQ(div[7][2], 3);
  EXPECT_EQ(div[0][5], 0);
  // A zero divisor yields 0 by definition, so lookups need no check of their own.
  EXPECT_EQ(div[5][0], 0);
  EXPECT_EQ(div[254][255], 0);

  const auto& ramp = XMedia::Colors::CosineRamp();
  const auto& bytes = XMedia::Colors::CosineRampBytes();
  EXPECT_FLOAT_EQ(ramp[0], 0.0f);
  EXPECT_FLOAT_EQ(ramp[255], 128.0f);
  // The ramp is 64 - 64 * cos(i * pi / 255), rising from 0 to 128; entry 127 lies just short of
  // the middle, at about 63.6.
  EXPECT_NEAR(ramp[127], 64.0f - 64.0f * std::cos(127 * 3.14159265f / 255), 1e-4);
  for (int i = 1; i < 256; ++i) EXPECT_GE(ramp[i], ramp[i - 1]);
  EXPECT_EQ(bytes[0], 0);
  EXPECT_EQ(bytes[255], 128);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(bytes[i], static_cast<uint8_t>(std::nearbyint(ramp[i])));
}
