// Regions of pixels as the system's window regions know them: rectangles
// and rounded rectangles, combined, moved and hit-tested. The skinned forms
// build their window shape from these.
#pragma once

#include <memory>
#include <vector>

#include "platform/graphics.h"

namespace plat {

namespace detail {
struct TRegionData;
}

// A value: copies are independent. Right and bottom edges are outside, as
// for TRect.
class TRegion {
 public:
  TRegion();
  ~TRegion();
  TRegion(const TRegion& other);
  TRegion& operator=(const TRegion& other);
  TRegion(TRegion&& other) noexcept;
  TRegion& operator=(TRegion&& other) noexcept;

  bool IsEmpty() const;
  // The smallest rectangle holding the region; empty for an empty region.
  TRect Box() const;
  // The region as rectangles that do not overlap, top to bottom.
  std::vector<TRect> Rects() const;
  friend bool operator==(const TRegion& a, const TRegion& b);

 private:
  friend struct detail::TRegionData;
  std::unique_ptr<detail::TRegionData> data_;
};

// What a combination gives, valued as the system's.
enum TRegionKind : int { RGN_ERROR = 0, NULLREGION = 1, SIMPLEREGION = 2, COMPLEXREGION = 3 };
enum TCombineMode : int { RGN_AND = 1, RGN_OR = 2, RGN_XOR = 3, RGN_DIFF = 4, RGN_COPY = 5 };

TRegion CreateRectRgn(int left, int top, int right, int bottom);
// Corners rounded by quarter ellipses ellipse_width wide and ellipse_height
// high (at most the rectangle's size).
TRegion CreateRoundRectRgn(int left, int top, int right, int bottom, int ellipse_width,
                           int ellipse_height);
// dest = a combined with b (RGN_COPY: a); answers the kind of dest.
TRegionKind CombineRgn(TRegion& dest, const TRegion& a, const TRegion& b, TCombineMode mode);
TRegionKind OffsetRgn(TRegion& region, int dx, int dy);
bool PtInRegion(const TRegion& region, int x, int y);
// Fills box and answers the kind of the region.
TRegionKind GetRgnBox(const TRegion& region, TRect& box);

}  // namespace plat
