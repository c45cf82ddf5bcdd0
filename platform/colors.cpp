/*
 * Resolves system colours and shifts the brightness of colours by way of hue, luminance and
 * saturation. GetSysColor asks the application's palette first and falls back to a fixed table,
 * both without a GUI application and for colours the palette has no role for. The shade functions
 * first reduce their base to plain RGB with ColorToRGB, then ColorAdjustLuma converts it to HLS,
 * moves the luminance and converts back. All of it is integer arithmetic, rounded by adding half
 * the divisor before dividing.
 */
#include "platform/colors.h"

#include <QGuiApplication>
#include <QPalette>

#include <algorithm>

namespace plat {

namespace {

// A light theme for programs without a GUI application (the engine, tests).
TColor FixedSysColor(int index) {
  switch (index) {
    case COLOR_SCROLLBAR: return RGB(200, 200, 200);
    case COLOR_BACKGROUND: return clBlack;
    case COLOR_ACTIVECAPTION: return RGB(153, 180, 209);
    case COLOR_INACTIVECAPTION: return RGB(191, 205, 219);
    case COLOR_MENU: return RGB(240, 240, 240);
    case COLOR_WINDOW: return clWhite;
    case COLOR_WINDOWFRAME: return RGB(100, 100, 100);
    case COLOR_MENUTEXT: return clBlack;
    case COLOR_WINDOWTEXT: return clBlack;
    case COLOR_CAPTIONTEXT: return clBlack;
    case COLOR_ACTIVEBORDER: return RGB(180, 180, 180);
    case COLOR_INACTIVEBORDER: return RGB(244, 247, 252);
    case COLOR_APPWORKSPACE: return RGB(171, 171, 171);
    case COLOR_HIGHLIGHT: return RGB(0, 120, 215);
    case COLOR_HIGHLIGHTTEXT: return clWhite;
    case COLOR_BTNFACE: return RGB(240, 240, 240);
    case COLOR_BTNSHADOW: return RGB(160, 160, 160);
    case COLOR_GRAYTEXT: return RGB(109, 109, 109);
    case COLOR_BTNTEXT: return clBlack;
    case COLOR_INACTIVECAPTIONTEXT: return clBlack;
    case COLOR_BTNHIGHLIGHT: return clWhite;
    case COLOR_3DDKSHADOW: return RGB(105, 105, 105);
    case COLOR_3DLIGHT: return RGB(227, 227, 227);
    case COLOR_INFOTEXT: return clBlack;
    case COLOR_INFOBK: return RGB(255, 255, 225);
    case COLOR_HOTLIGHT: return RGB(0, 102, 204);
    case COLOR_GRADIENTACTIVECAPTION: return RGB(185, 209, 234);
    case COLOR_GRADIENTINACTIVECAPTION: return RGB(215, 228, 242);
    case COLOR_MENUHILIGHT: return RGB(0, 120, 215);
    case COLOR_MENUBAR: return RGB(240, 240, 240);
    default: return 0;
  }
}

// The palette role that stands for a system colour; false for the colours
// a palette does not describe (captions, borders, the desktop).
bool PaletteRole(int index, QPalette::ColorGroup& group, QPalette::ColorRole& role) {
  group = QPalette::Active;
  switch (index) {
    case COLOR_WINDOW: role = QPalette::Base; return true;
    case COLOR_WINDOWTEXT: role = QPalette::Text; return true;
    case COLOR_MENU:
    case COLOR_MENUBAR: role = QPalette::Window; return true;
    case COLOR_MENUTEXT: role = QPalette::WindowText; return true;
    case COLOR_WINDOWFRAME: role = QPalette::Shadow; return true;
    case COLOR_HIGHLIGHT:
    case COLOR_MENUHILIGHT: role = QPalette::Highlight; return true;
    case COLOR_HIGHLIGHTTEXT: role = QPalette::HighlightedText; return true;
    case COLOR_BTNFACE: role = QPalette::Button; return true;
    case COLOR_BTNSHADOW: role = QPalette::Mid; return true;
    case COLOR_BTNTEXT: role = QPalette::ButtonText; return true;
    case COLOR_BTNHIGHLIGHT: role = QPalette::Light; return true;
    case COLOR_3DDKSHADOW: role = QPalette::Shadow; return true;
    case COLOR_3DLIGHT: role = QPalette::Midlight; return true;
    case COLOR_INFOTEXT: role = QPalette::ToolTipText; return true;
    case COLOR_INFOBK: role = QPalette::ToolTipBase; return true;
    case COLOR_HOTLIGHT: role = QPalette::Link; return true;
    // The only colour taken from the Disabled group; the Active group set above serves all the
    // others.
    case COLOR_GRAYTEXT:
      group = QPalette::Disabled;
      role = QPalette::Text;
      return true;
    default: return false;
  }
}

// 240 divides evenly by 6, so each sixth of the hue circle is exactly 40 steps.
constexpr int kHlsMax = 240;
constexpr int kRgbMax = 255;
constexpr int kUndefinedHue = kHlsMax * 2 / 3;

// Gives one channel's level between n1 and n2: rising over hues 0 to 40, n2 up to 120, falling
// until 160, then n1. Callers pass hue plus or minus 80, so a single wrap is enough. With n1 = 48,
// n2 = 144 and hue 140 the result is 48 + (96 * 20 + 20) / 40 = 96.
int HueToRgb(int n1, int n2, int hue) {
  if (hue < 0) hue += kHlsMax;
  if (hue > kHlsMax) hue -= kHlsMax;
  if (hue < kHlsMax / 6) return n1 + (((n2 - n1) * hue + kHlsMax / 12) / (kHlsMax / 6));
  if (hue < kHlsMax / 2) return n2;
  if (hue < kHlsMax * 2 / 3)
    return n1 + (((n2 - n1) * (kHlsMax * 2 / 3 - hue) + kHlsMax / 12) / (kHlsMax / 6));
  return n1;
}

uint8_t ToByte(int n) {
  return static_cast<uint8_t>(std::clamp((n * kRgbMax + kHlsMax / 2) / kHlsMax, 0, kRgbMax));
}

}  // namespace

TColor GetSysColor(int index) {
  QPalette::ColorGroup group;
  QPalette::ColorRole role;
  // The order matters: `group` and `role` are both set only when PaletteRole answers true, and the
  // palette is read only then.
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) &&
      PaletteRole(index, group, role)) {
    const QColor c = QGuiApplication::palette().color(group, role);
    return RGB(static_cast<uint8_t>(c.red()), static_cast<uint8_t>(c.green()),
               static_cast<uint8_t>(c.blue()));
  }
  return FixedSysColor(index);
}

TColor ColorToRGB(TColor color) {
  // Must come before the mask below, which would turn clNone (0x1FFFFFFF) into white.
  if (color == clNone || color == clDefault) return clBlack;
  // clBtnFace is 0xFF00000F, negative as a TColor, and its low byte gives index 15.
  if (color < 0) return GetSysColor(color & 0xFF);
  return color & 0xFFFFFF;
}

// RGB(51, 102, 153) has sum 204 and diff 102, which gives luminance 96 and saturation 120. Blue is
// the highest channel, with rd = 40 and gd = 20, so the hue is 160 + 20 - 40 = 140.
void ColorRGBToHLS(TColor rgb, int& hue, int& luminance, int& saturation) {
  const int r = GetRValue(rgb), g = GetGValue(rgb), b = GetBValue(rgb);
  const int hi = std::max({r, g, b}), lo = std::min({r, g, b});
  const int sum = hi + lo, diff = hi - lo;
  luminance = (sum * kHlsMax + kRgbMax) / (2 * kRgbMax);
  // Greys leave here, so the divisions below never meet a zero: unequal channels keep sum above 0
  // and below 510.
  if (diff == 0) {
    saturation = 0;
    hue = kUndefinedHue;
    return;
  }
  if (luminance <= kHlsMax / 2)
    saturation = (diff * kHlsMax + sum / 2) / sum;
  else
    saturation = (diff * kHlsMax + (2 * kRgbMax - sum) / 2) / (2 * kRgbMax - sum);
  const int rd = ((hi - r) * (kHlsMax / 6) + diff / 2) / diff;
  const int gd = ((hi - g) * (kHlsMax / 6) + diff / 2) / diff;
  const int bd = ((hi - b) * (kHlsMax / 6) + diff / 2) / diff;
  if (r == hi)
    hue = bd - gd;
  else if (g == hi)
    hue = kHlsMax / 3 + rd - bd;
  else
    hue = 2 * kHlsMax / 3 + gd - rd;
  // A red with more blue than green comes out negative: RGB(255, 0, 128) gives 20 - 40 = -20,
  // which wraps to 220.
  if (hue < 0) hue += kHlsMax;
  if (hue >= kHlsMax) hue -= kHlsMax;
}

TColor ColorHLSToRGB(int hue, int luminance, int saturation) {
  hue = std::clamp(hue, 0, kHlsMax);
  luminance = std::clamp(luminance, 0, kHlsMax);
  saturation = std::clamp(saturation, 0, kHlsMax);
  if (saturation == 0) {
    const uint8_t v = ToByte(luminance);
    return RGB(v, v, v);
  }
  // m2 is the highest channel level and m1 the lowest, with the luminance midway. Luminance 96 and
  // saturation 120 give m2 = 144 and m1 = 48, which ToByte turns into 153 and 51.
  const int m2 = luminance <= kHlsMax / 2
                     ? (luminance * (kHlsMax + saturation) + kHlsMax / 2) / kHlsMax
                     : luminance + saturation - (luminance * saturation + kHlsMax / 2) / kHlsMax;
  const int m1 = 2 * luminance - m2;
  return RGB(ToByte(HueToRgb(m1, m2, hue + kHlsMax / 3)), ToByte(HueToRgb(m1, m2, hue)),
             ToByte(HueToRgb(m1, m2, hue - kHlsMax / 3)));
}

TColor ColorAdjustLuma(TColor rgb, int n, bool scale) {
  rgb &= 0xFFFFFF;
  // Returns early because even an unchanged colour could be altered by the rounding of the trip
  // through HLS.
  if (n == 0) return rgb;
  int h, l, s;
  ColorRGBToHLS(rgb, h, l, s);
  // From luminance 100, n = 500 adds 140 * 500 / 1000 = 70, half the way to white, and n = -500
  // takes away 50, half the way to black.
  if (scale)
    l += n > 0 ? (kHlsMax - l) * n / 1000 : l * n / 1000;
  else
    l += n;
  return ColorHLSToRGB(h, std::clamp(l, 0, kHlsMax), s);
}

TColor GetShadowColor(TColor base, int luminance) {
  return ColorAdjustLuma(ColorToRGB(base), luminance, false);
}

TColor GetHighLightColor(TColor base, int luminance) {
  return ColorAdjustLuma(ColorToRGB(base), luminance, false);
}

}  // namespace plat
