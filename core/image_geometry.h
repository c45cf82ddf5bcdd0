// The small value types and routines that the framework's picture code
// shares: sizes, resampling weights, placement modes, rectangle helpers, the
// proportional fit of a picture into a box, a colour triple, and two lookup
// tables (integer quotients and a cosine ramp) filled once per process.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/graphics.h"

struct TXSize {
  int32_t Width = 0;
  int32_t Height = 0;

  void Create(int32_t width, int32_t height) {
    Width = width;
    Height = height;
  }
  void Clear() { Width = Height = 0; }
  // A size with one zero side is empty.
  bool IsEmpty() const { return Width == 0 || Height == 0; }
  // "72x72"; negative sides keep their sign.
  std::string ToText() const;
  friend bool operator==(const TXSize&, const TXSize&) = default;
};
static_assert(sizeof(TXSize) == 8);

// One entry of a resampling weight map: a source pixel and its weight.
struct TXPixWeight {
  int32_t Index = 0;
  float Weight = 0;
};
static_assert(sizeof(TXPixWeight) == 8);

#pragma pack(push, 1)
// A 24-bit pixel in Windows memory order.
struct TXRGBColor {
  uint8_t Blue = 0;
  uint8_t Green = 0;
  uint8_t Red = 0;

  // Resolves system colours (negative values) first.
  static TXRGBColor FromColor(plat::TColor color);
  plat::TColor ToColor() const { return Red + Green * 256 + Blue * 65536; }
  bool IsGray() const { return Red == Green && Green == Blue; }
  friend bool operator==(const TXRGBColor&, const TXRGBColor&) = default;
};
#pragma pack(pop)
static_assert(sizeof(TXRGBColor) == 3);

// How a label shortens text that does not fit.
enum TXEllipsis : uint8_t { xepNone, xepPathEllipsis, xepEndEllipsis, xepWordEllipsis };

// Placement of a picture in the image control.
enum TXImagePosition : uint8_t {
  ipDefault,
  ipCustom,
  ipBestFit,
  ipStretch,
  ipFitWidth,
  ipFitHeight,
  ipCenter,
  ipTile,
  ipColorOnly,
  ipDownScaledBestFit,
  ipDownScaledCenter,
};

namespace XMedia::Types {

using TXDivTable = std::array<std::array<uint8_t, 256>, 256>;
// [i][j] = i div j; row 0 and column 0 hold 0.
const TXDivTable& DivTable();

bool IsEmptySize(TXSize size);

bool RectIsEmpty(const plat::TRect& r);
int RectHeight(const plat::TRect& r);
plat::TRect ShiftRect(const plat::TRect& r, int dx, int dy);
plat::TRect RectAtOrigin(const plat::TRect& r);
// Negative values shrink.
plat::TRect GrowRect(const plat::TRect& r, int dx, int dy);

// The proportional fit of a source into a box, never enlarging; a source
// with a side of 0 or less is answered unchanged. Products are formed in 64
// bits, since picture sizes come from untrusted headers.
TXSize FitSize(int32_t source_width, int32_t source_height, int32_t box_width, int32_t box_height);

}  // namespace XMedia::Types

namespace XMedia::Colors {

// 64 - 64 cos(i pi / 255): 0 at 0, 128 at 255, an S-shaped rise between.
const std::array<float, 256>& CosineRamp();
// The ramp rounded, halves to even.
const std::array<uint8_t, 256>& CosineRampBytes();

}  // namespace XMedia::Colors
