/*
 * Checks the HLS conversions, the luminance shifts built on them and the lookup of system colours.
 * Exact results are expected only where the integer rounding allows them; elsewhere a small
 * tolerance is given. Tests that depend on the theme compare colours with each other, since the
 * palette's actual values are not fixed.
 */
#include "platform/colors.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/testing/gui_application.h"

namespace plat {
namespace {

struct Hls {
  int H, L, S;
};

Hls HlsOf(TColor c) {
  Hls h{};
  ColorRGBToHLS(c, h.H, h.L, h.S);
  return h;
}

TEST(Colors, GreysHaveNoSaturationAndPrimariesTheirHues) {
  // 256 greys share 241 luminance steps, so not every grey can return exactly. These six do: 37
  // becomes luminance 35 and then 37 again.
  for (int v : {0, 1, 37, 128, 200, 255}) {
    SCOPED_TRACE(v);
    const Hls g = HlsOf(RGB(v, v, v));
    EXPECT_EQ(g.S, 0);
    EXPECT_EQ(ColorHLSToRGB(g.H, g.L, g.S), RGB(v, v, v));
  }
  EXPECT_EQ(HlsOf(clBlack).L, 0);
  EXPECT_EQ(HlsOf(clWhite).L, 240);

  struct Case {
    TColor color;
    int hue;
  };
  for (const Case& c : {Case{clRed, 0}, Case{clLime, 80}, Case{clBlue, 160}}) {
    const Hls h = HlsOf(c.color);
    EXPECT_EQ(h.H, c.hue);
    EXPECT_EQ(h.S, 240);
    EXPECT_EQ(h.L, 120);
    EXPECT_EQ(ColorHLSToRGB(h.H, h.L, h.S), c.color);
  }
}

TEST(Colors, HlsRoundTripStaysWithinAStepOfTheScale) {
  // A step of hue on the 240 scale moves a saturated channel by up to 4.
  for (TColor c :
       {RGB(12, 200, 99), RGB(240, 240, 240), RGB(0, 102, 204), RGB(255, 153, 51), RGB(1, 2, 3)}) {
    const Hls h = HlsOf(c);
    const TColor back = ColorHLSToRGB(h.H, h.L, h.S);
    // The bytes are promoted to int before subtracting, so the difference can be negative and
    // needs abs.
    EXPECT_LE(std::abs(GetRValue(back) - GetRValue(c)), 4) << std::hex << c;
    EXPECT_LE(std::abs(GetGValue(back) - GetGValue(c)), 4) << std::hex << c;
    EXPECT_LE(std::abs(GetBValue(back) - GetBValue(c)), 4) << std::hex << c;
  }
}

TEST(Colors, AdjustLumaClampsAndKeepsHueAndSaturation) {
  const TColor base = RGB(51, 102, 153);
  const Hls b = HlsOf(base);
  for (int n : {-50, -19, 19, 40}) {
    SCOPED_TRACE(n);
    const Hls a = HlsOf(ColorAdjustLuma(base, n, false));
    // The shifted colour is stored as 8-bit RGB and converted once more, so rounding may cost a
    // step.
    EXPECT_NEAR(a.L, b.L + n, 1);
    EXPECT_NEAR(a.H, b.H, 1);
    EXPECT_NEAR(a.S, b.S, 2);
  }
  // Unscaled, 96 + 1000 is clamped to 240; scaled, 1000 adds the whole remaining 144.
  EXPECT_EQ(ColorAdjustLuma(base, 1000, false), clWhite);
  EXPECT_EQ(ColorAdjustLuma(base, -1000, false), clBlack);
  EXPECT_EQ(ColorAdjustLuma(base, 1000, true), clWhite);  // all the way to white
  EXPECT_EQ(ColorAdjustLuma(base, 0, true), base);
  const Hls half = HlsOf(ColorAdjustLuma(base, -500, true));
  EXPECT_NEAR(half.L, b.L / 2, 1);
}

TEST(Colors, ShadowAndHighlightShadeSystemColoursToo) {
  // GetSysColor takes the palette only when a GUI application exists, so this comes before any
  // system colour is resolved.
  test::EnsureGuiApplication();
  const TColor face = ColorToRGB(clBtnFace);
  EXPECT_EQ(GetShadowColor(clBtnFace), GetShadowColor(face));
  EXPECT_NEAR(HlsOf(GetShadowColor(RGB(128, 64, 32))).L, HlsOf(RGB(128, 64, 32)).L - 50, 1);
  EXPECT_NEAR(HlsOf(GetHighLightColor(RGB(128, 64, 32))).L, HlsOf(RGB(128, 64, 32)).L + 19, 1);
  EXPECT_LT(HlsOf(GetShadowColor(face)).L, HlsOf(face).L);
  EXPECT_GT(HlsOf(GetHighLightColor(RGB(100, 100, 100))).L, HlsOf(RGB(100, 100, 100)).L);
}

TEST(Colors, SystemColoursComeFromTheThemeAndUnknownIndexesAreBlack) {
  test::EnsureGuiApplication();
  EXPECT_EQ(GetSysColor(25), 0);  // no system colour has index 25
  EXPECT_EQ(GetSysColor(200), 0);
  // Text reads on its background, and a button's shadow is darker than its face.
  EXPECT_NE(HlsOf(ColorToRGB(clWindowText)).L / 60, HlsOf(ColorToRGB(clWindow)).L / 60);
  EXPECT_LT(HlsOf(ColorToRGB(clBtnShadow)).L, HlsOf(ColorToRGB(clBtnFace)).L);
  EXPECT_EQ(ColorToRGB(clNone), clBlack);
  EXPECT_EQ(ColorToRGB(RGB(1, 2, 3)), RGB(1, 2, 3));
}

}  // namespace
}  // namespace plat
