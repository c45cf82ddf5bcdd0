/*
 * Implements regions as values around a QRegion kept behind a pointer, so the header needs no Qt.
 * The free functions reach the QRegion through TRegionData::Of, let Qt do the set arithmetic, and
 * classify the result by its number of rectangles. Constructors and moves keep data_ non-null, and
 * the other methods rely on that without checking.
 */
#include "platform/regions.h"

#include <QRegion>

#include <algorithm>
#include <cmath>

#include "platform/graphics_qt.h"

namespace plat {

namespace detail {

struct TRegionData {
  QRegion Region;
  // TRegion makes this struct its friend, so these two functions open the private data to the free
  // functions below.
  static QRegion& Of(TRegion& r) { return r.data_->Region; }
  static const QRegion& Of(const TRegion& r) { return r.data_->Region; }
};

QRegion ToQRegion(const TRegion& region) { return TRegionData::Of(region); }

}  // namespace detail

namespace {

using detail::TRegionData;

TRegionKind KindOf(const QRegion& r) {
  if (r.isEmpty()) return NULLREGION;
  return r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

TRegion Make(const QRegion& q) {
  TRegion r;
  TRegionData::Of(r) = q;
  return r;
}

}  // namespace

TRegion::TRegion() : data_(std::make_unique<detail::TRegionData>()) {}
TRegion::~TRegion() = default;
TRegion::TRegion(const TRegion& other)
    : data_(std::make_unique<detail::TRegionData>(*other.data_)) {}
TRegion& TRegion::operator=(const TRegion& other) {
  *data_ = *other.data_;
  return *this;
}
// The source receives the new empty data in the swap, so a moved-from region is empty but still
// usable.
TRegion::TRegion(TRegion&& other) noexcept : data_(std::make_unique<detail::TRegionData>()) {
  std::swap(data_, other.data_);
}
TRegion& TRegion::operator=(TRegion&& other) noexcept {
  // The source ends up with this object's former region, not an empty one.
  std::swap(data_, other.data_);
  return *this;
}

bool TRegion::IsEmpty() const { return data_->Region.isEmpty(); }

TRect TRegion::Box() const {
  if (IsEmpty()) return {};
  const QRect b = data_->Region.boundingRect();
  // Built from width and height because QRect::right() is the last column inside, while TRect's
  // right edge lies outside.
  return Bounds(b.x(), b.y(), b.width(), b.height());
}

std::vector<TRect> TRegion::Rects() const {
  std::vector<TRect> out;
  for (const QRect& r : data_->Region) out.push_back(Bounds(r.x(), r.y(), r.width(), r.height()));
  return out;
}

bool operator==(const TRegion& a, const TRegion& b) { return a.data_->Region == b.data_->Region; }

TRegion CreateRectRgn(int left, int top, int right, int bottom) {
  if (right < left) std::swap(left, right);
  if (bottom < top) std::swap(top, bottom);
  return Make(QRegion(left, top, right - left, bottom - top));
}

TRegion CreateRoundRectRgn(int left, int top, int right, int bottom, int ellipse_width,
                           int ellipse_height) {
  if (right < left) std::swap(left, right);
  if (bottom < top) std::swap(top, bottom);
  const double rx = std::clamp(ellipse_width, 0, right - left) / 2.0;
  const double ry = std::clamp(ellipse_height, 0, bottom - top) / 2.0;
  // Ellipse sizes of 0 or 1 round nothing. Leaving here also keeps the division by ry below away
  // from zero.
  if (rx < 1 || ry < 1) return CreateRectRgn(left, top, right, bottom);
  QRegion q;
  // Builds the shape row by row, insetting both ends equally. With a 3 by 3 ellipse, rx and ry are
  // 1.5: row 0 has dy = 1 / 1.5 = 0.67, so the inset is ceil(0.38 - 0.05) = 1, and row 1 has none.
  // The 0.05 lets a sliver of overhang pass without costing a pixel.
  for (int y = top; y < bottom; ++y) {
    // How far the row's middle lies inside the corner band, 0 to 1.
    const double mid = y + 0.5;
    double dy = 0;
    if (mid < top + ry)
      dy = (top + ry - mid) / ry;
    else if (mid > bottom - ry)
      dy = (mid - (bottom - ry)) / ry;
    // Any part of a pixel outside the ellipse leaves the pixel out.
    const int inset =
        dy > 0 ? static_cast<int>(std::ceil(rx * (1 - std::sqrt(1 - dy * dy)) - 0.05)) : 0;
    if (right - left - 2 * inset > 0) q += QRect(left + inset, y, right - left - 2 * inset, 1);
  }
  return Make(q);
}

TRegionKind CombineRgn(TRegion& dest, const TRegion& a, const TRegion& b, TCombineMode mode) {
  const QRegion& qa = TRegionData::Of(a);
  const QRegion& qb = TRegionData::Of(b);
  // The result is built apart from dest, since dest may be the same object as a or b.
  QRegion out;
  switch (mode) {
    case RGN_AND: out = qa.intersected(qb); break;
    case RGN_OR: out = qa.united(qb); break;
    case RGN_XOR: out = qa.xored(qb); break;
    case RGN_DIFF: out = qa.subtracted(qb); break;
    case RGN_COPY: out = qa; break;
    // An unknown mode leaves dest as it was.
    default: return RGN_ERROR;
  }
  TRegionData::Of(dest) = out;
  return KindOf(out);
}

TRegionKind OffsetRgn(TRegion& region, int dx, int dy) {
  TRegionData::Of(region).translate(dx, dy);
  return KindOf(TRegionData::Of(region));
}

bool PtInRegion(const TRegion& region, int x, int y) {
  return TRegionData::Of(region).contains(QPoint(x, y));
}

TRegionKind GetRgnBox(const TRegion& region, TRect& box) {
  box = region.Box();
  return KindOf(TRegionData::Of(region));
}

}  // namespace plat
