// A picture drawn from shapes: antialiased ellipses, polygons, rounded
// rectangles and text, filled plain or with a vertical gradient, on a fully
// transparent 32-bit canvas, written as an 8-bit RGBA PNG. The build's
// picture tools draw the program's own pictures with it; coordinates are
// fractional pixels, so one drawing routine serves every size.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QImage;

namespace plat {

// Colours here are 0xAARRGGBB.
using TArgb = uint32_t;

struct TPointF {
  double X = 0;
  double Y = 0;
};

struct TRectF {
  double Left = 0;
  double Top = 0;
  double Width = 0;
  double Height = 0;
};

// A fill from Top at the shape's top edge to Bottom at its bottom edge
// (equal colours: a plain fill), and an outline (width 0: none).
struct TShapeStyle {
  TArgb Top = 0;
  TArgb Bottom = 0;
  TArgb Outline = 0;
  double OutlineWidth = 0;
};

class TVectorPicture {
 public:
  TVectorPicture(int width, int height);
  ~TVectorPicture();
  TVectorPicture(const TVectorPicture&) = delete;
  TVectorPicture& operator=(const TVectorPicture&) = delete;

  int Width() const;
  int Height() const;

  void Ellipse(const TRectF& rect, const TShapeStyle& style);
  void RoundRect(const TRectF& rect, double radius, const TShapeStyle& style);
  void Polygon(const std::vector<TPointF>& points, const TShapeStyle& style);
  // One line of text centred in the rectangle, in the named face at a pixel
  // size; the fill's Top colour draws it.
  void Text(const TRectF& rect, const std::string& text, const std::string& face, double pixels,
            bool bold, TArgb color);

  // The PNG file's bytes: the same for the same drawing on every run.
  std::string PngBytes() const;
  // Pixel (x, y) as 0xAARRGGBB, not premultiplied.
  TArgb Pixel(int x, int y) const;
  // Every pixel so, row by row.
  std::vector<TArgb> Pixels() const;

 private:
  std::unique_ptr<QImage> image_;
};

}  // namespace plat
