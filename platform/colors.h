// Colours as the class library keeps them: a 32-bit value with red in the low
// byte, system colours as negative values resolved through the theme, and the
// hue-luminance-saturation routines (0 to 240 each) that derive shadow and
// highlight shades from a base colour.
#pragma once

#include <cstdint>

namespace plat {

// A colour value: red in the low byte, then green, then blue. Negative values
// name system colours (their low byte is the index for GetSysColor).
using TColor = int32_t;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clMaroon = 0x000080;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clOlive = 0x008080;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clPurple = 0x800080;
inline constexpr TColor clTeal = 0x808000;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clLime = 0x00FF00;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clFuchsia = 0xFF00FF;
inline constexpr TColor clAqua = 0xFFFF00;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clDefault = 0x20000000;

// System colour indexes, numbered as the system's.
inline constexpr int COLOR_SCROLLBAR = 0;
inline constexpr int COLOR_BACKGROUND = 1;
inline constexpr int COLOR_ACTIVECAPTION = 2;
inline constexpr int COLOR_INACTIVECAPTION = 3;
inline constexpr int COLOR_MENU = 4;
inline constexpr int COLOR_WINDOW = 5;
inline constexpr int COLOR_WINDOWFRAME = 6;
inline constexpr int COLOR_MENUTEXT = 7;
inline constexpr int COLOR_WINDOWTEXT = 8;
inline constexpr int COLOR_CAPTIONTEXT = 9;
inline constexpr int COLOR_ACTIVEBORDER = 10;
inline constexpr int COLOR_INACTIVEBORDER = 11;
inline constexpr int COLOR_APPWORKSPACE = 12;
inline constexpr int COLOR_HIGHLIGHT = 13;
inline constexpr int COLOR_HIGHLIGHTTEXT = 14;
inline constexpr int COLOR_BTNFACE = 15;
inline constexpr int COLOR_BTNSHADOW = 16;
inline constexpr int COLOR_GRAYTEXT = 17;
inline constexpr int COLOR_BTNTEXT = 18;
inline constexpr int COLOR_INACTIVECAPTIONTEXT = 19;
inline constexpr int COLOR_BTNHIGHLIGHT = 20;
inline constexpr int COLOR_3DDKSHADOW = 21;
inline constexpr int COLOR_3DLIGHT = 22;
inline constexpr int COLOR_INFOTEXT = 23;
inline constexpr int COLOR_INFOBK = 24;
inline constexpr int COLOR_HOTLIGHT = 26;
inline constexpr int COLOR_GRADIENTACTIVECAPTION = 27;
inline constexpr int COLOR_GRADIENTINACTIVECAPTION = 28;
inline constexpr int COLOR_MENUHILIGHT = 29;
inline constexpr int COLOR_MENUBAR = 30;

inline constexpr TColor kSysColorBase = static_cast<TColor>(0xFF000000u);
inline constexpr TColor clScrollBar = kSysColorBase | COLOR_SCROLLBAR;
inline constexpr TColor clBackground = kSysColorBase | COLOR_BACKGROUND;
inline constexpr TColor clActiveCaption = kSysColorBase | COLOR_ACTIVECAPTION;
inline constexpr TColor clInactiveCaption = kSysColorBase | COLOR_INACTIVECAPTION;
inline constexpr TColor clMenu = kSysColorBase | COLOR_MENU;
inline constexpr TColor clWindow = kSysColorBase | COLOR_WINDOW;
inline constexpr TColor clWindowFrame = kSysColorBase | COLOR_WINDOWFRAME;
inline constexpr TColor clMenuText = kSysColorBase | COLOR_MENUTEXT;
inline constexpr TColor clWindowText = kSysColorBase | COLOR_WINDOWTEXT;
inline constexpr TColor clCaptionText = kSysColorBase | COLOR_CAPTIONTEXT;
inline constexpr TColor clActiveBorder = kSysColorBase | COLOR_ACTIVEBORDER;
inline constexpr TColor clInactiveBorder = kSysColorBase | COLOR_INACTIVEBORDER;
inline constexpr TColor clAppWorkSpace = kSysColorBase | COLOR_APPWORKSPACE;
inline constexpr TColor clHighlight = kSysColorBase | COLOR_HIGHLIGHT;
inline constexpr TColor clHighlightText = kSysColorBase | COLOR_HIGHLIGHTTEXT;
inline constexpr TColor clBtnFace = kSysColorBase | COLOR_BTNFACE;
inline constexpr TColor clBtnShadow = kSysColorBase | COLOR_BTNSHADOW;
inline constexpr TColor clGrayText = kSysColorBase | COLOR_GRAYTEXT;
inline constexpr TColor clBtnText = kSysColorBase | COLOR_BTNTEXT;
inline constexpr TColor clInactiveCaptionText = kSysColorBase | COLOR_INACTIVECAPTIONTEXT;
inline constexpr TColor clBtnHighlight = kSysColorBase | COLOR_BTNHIGHLIGHT;
inline constexpr TColor cl3DDkShadow = kSysColorBase | COLOR_3DDKSHADOW;
inline constexpr TColor cl3DLight = kSysColorBase | COLOR_3DLIGHT;
inline constexpr TColor clInfoText = kSysColorBase | COLOR_INFOTEXT;
inline constexpr TColor clInfoBk = kSysColorBase | COLOR_INFOBK;
inline constexpr TColor clHotLight = kSysColorBase | COLOR_HOTLIGHT;
inline constexpr TColor clGradientActiveCaption = kSysColorBase | COLOR_GRADIENTACTIVECAPTION;
inline constexpr TColor clGradientInactiveCaption = kSysColorBase | COLOR_GRADIENTINACTIVECAPTION;
inline constexpr TColor clMenuHighlight = kSysColorBase | COLOR_MENUHILIGHT;
inline constexpr TColor clMenuBar = kSysColorBase | COLOR_MENUBAR;

// The theme's colour for a system colour index: taken from the running GUI
// application's palette, from a fixed light theme without one; 0 for an
// index the system does not have.
TColor GetSysColor(int index);
// A plain RGB value: system colours resolved, clNone and clDefault black.
TColor ColorToRGB(TColor color);

inline constexpr TColor RGB(uint8_t r, uint8_t g, uint8_t b) {
  return static_cast<TColor>(r | (g << 8) | (b << 16));
}
inline constexpr uint8_t GetRValue(TColor c) { return static_cast<uint8_t>(c); }
inline constexpr uint8_t GetGValue(TColor c) { return static_cast<uint8_t>(c >> 8); }
inline constexpr uint8_t GetBValue(TColor c) { return static_cast<uint8_t>(c >> 16); }

// Hue, luminance and saturation, each 0 to 240; a grey has saturation 0 (and
// hue 160). Red, green and blue have hues 0, 80 and 160.
void ColorRGBToHLS(TColor rgb, int& hue, int& luminance, int& saturation);
// Out-of-range inputs are clamped to 0..240.
TColor ColorHLSToRGB(int hue, int luminance, int saturation);
// The colour with its luminance moved by n (clamped to 0..240), hue and
// saturation kept. With scale, n is in tenths of a percent of the way
// towards white (n > 0) or black (n < 0).
TColor ColorAdjustLuma(TColor rgb, int n, bool scale);

// Shades of a base colour (system colours resolved) for etched lines and
// bevels: the luminance moved down by 50 and up by 19 unless told otherwise.
TColor GetShadowColor(TColor base, int luminance = -50);
TColor GetHighLightColor(TColor base, int luminance = 19);

}  // namespace plat
