/*
 * Provides size and rectangle arithmetic, colour splitting and two lookup tables for the picture
 * code. The tables are function-local statics, built on the first call and read-only afterwards;
 * C++ makes that first build thread-safe. The rectangle helpers return new values and leave their
 * arguments alone.
 */
#include "core/image_geometry.h"

#include <cmath>
#include <numbers>

std::string TXSize::ToText() const { return std::to_string(Width) + "x" + std::to_string(Height); }

TXRGBColor TXRGBColor::FromColor(plat::TColor color) {
  // The low byte of a negative colour is a system colour index; it is resolved first, since the
  // shifts below would otherwise split the index.
  if (color < 0) color = plat::GetSysColor(color & 0xFF);
  TXRGBColor c;
  c.Red = static_cast<uint8_t>(color);
  c.Green = static_cast<uint8_t>(color >> 8);
  c.Blue = static_cast<uint8_t>(color >> 16);
  return c;
}

namespace XMedia::Types {

const TXDivTable& DivTable() {
  static const TXDivTable table = [] {
    TXDivTable t{};
    // Both loops start at 1, as j = 0 would divide by zero; t{} has already zeroed the rest.
    for (int i = 1; i < 256; ++i)
      for (int j = 1; j < 256; ++j) t[i][j] = static_cast<uint8_t>(i / j);
    return t;
  }();
  return table;
}

bool IsEmptySize(TXSize size) { return size.IsEmpty(); }

bool RectIsEmpty(const plat::TRect& r) { return r.Right - r.Left < 1 || r.Bottom - r.Top < 1; }

int RectHeight(const plat::TRect& r) { return r.Bottom - r.Top; }

plat::TRect ShiftRect(const plat::TRect& r, int dx, int dy) {
  return {r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy};
}

plat::TRect RectAtOrigin(const plat::TRect& r) {
  return {0, 0, r.Right - r.Left, r.Bottom - r.Top};
}

plat::TRect GrowRect(const plat::TRect& r, int dx, int dy) {
  return {r.Left - dx, r.Top - dy, r.Right + dx, r.Bottom + dy};
}

// Tries the full box width first and turns to the full box height if the result is too tall. In a
// 72x72 box, 800x600 gives height 54 and stays 72x54, while 600x800 gives 96, so the width becomes
// 54. A very thin source can round to a side of 0.
TXSize FitSize(int32_t source_width, int32_t source_height, int32_t box_width, int32_t box_height) {
  if (source_width <= 0 || source_height <= 0) return {source_width, source_height};
  if (source_width <= box_width && source_height <= box_height)
    return {source_width, source_height};
  // Round is to even on halves (the default rounding mode).
  const double height = std::nearbyint(static_cast<double>(int64_t{source_height} * box_width) /
                                       static_cast<double>(source_width));
  if (height > box_height) {
    const double width = std::nearbyint(static_cast<double>(int64_t{source_width} * box_height) /
                                        static_cast<double>(source_height));
    return {static_cast<int32_t>(width), box_height};
  }
  return {box_width, static_cast<int32_t>(height)};
}

}  // namespace XMedia::Types

namespace XMedia::Colors {

namespace {

struct Ramp {
  std::array<float, 256> values{};
  std::array<uint8_t, 256> bytes{};
  Ramp() {
    for (int i = 0; i < 256; ++i) {
      values[i] = static_cast<float>(64.0 - 64.0 * std::cos(i * std::numbers::pi / 255.0));
      // The ramp peaks at 128, so each rounded value fits a byte.
      bytes[i] = static_cast<uint8_t>(std::nearbyint(values[i]));
    }
  }
};

const Ramp& TheRamp() {
  static const Ramp ramp;
  return ramp;
}

}  // namespace

const std::array<float, 256>& CosineRamp() { return TheRamp().values; }
const std::array<uint8_t, 256>& CosineRampBytes() { return TheRamp().bytes; }

}  // namespace XMedia::Colors
