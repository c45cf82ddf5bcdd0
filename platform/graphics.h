// The class library's raster graphics: rectangles, the abstract picture, a
// bitmap with its canvas, and the registry that finds picture classes by the
// names stored data uses. A canvas draws on a bitmap's pixels in memory, or,
// for the length of a paint event, on a window (bound by the window layer).
#pragma once

#include "platform/screen.h"

#include <cstdint>
#include <memory>
#include <string>

#include "platform/colors.h"
#include "platform/font.h"
#include "platform/object.h"
#include "platform/stream.h"

class QImage;

namespace plat {

PLAT_EXCEPTION(EInvalidGraphic, Exception);
PLAT_EXCEPTION(EOutOfResources, Exception);

// Screen metrics that picture code asks for; there is no screen, so these are
// the values of a plain true-colour desktop.
// Planes times bits per pixel of the screen.
int ScreenColorDepth();

struct TPoint {
  int X = 0;
  int Y = 0;
  friend bool operator==(const TPoint&, const TPoint&) = default;
};

// Left and Top inside, Right and Bottom outside, as the class library's.
struct TRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  friend bool operator==(const TRect&, const TRect&) = default;
};

inline constexpr TRect Rect(int left, int top, int right, int bottom) {
  return TRect{left, top, right, bottom};
}
inline constexpr TRect Bounds(int left, int top, int width, int height) {
  return TRect{left, top, left + width, top + height};
}

struct TSize {
  int cx = 0;
  int cy = 0;
  friend bool operator==(const TSize&, const TSize&) = default;
};

// Shrinks (positive) or grows (negative) the rectangle on every side.
inline void InflateRect(TRect& r, int dx, int dy) {
  r.Left -= dx;
  r.Top -= dy;
  r.Right += dx;
  r.Bottom += dy;
}
inline void OffsetRect(TRect& r, int dx, int dy) {
  r.Left += dx;
  r.Top += dy;
  r.Right += dx;
  r.Bottom += dy;
}
inline bool PtInRect(const TRect& r, TPoint p) {
  return p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom;
}

class TCanvas;

// The abstract picture. Drawing goes through a canvas (Draw, StretchDraw).
class TGraphic : public TObject {
  PLAT_CLASS(TGraphic, TObject)

 public:
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  bool Empty() const { return Width() == 0 || Height() == 0; }
  // Whether parts of the picture let the background show through.
  virtual bool Transparent() const { return false; }
  virtual void SetSize(int width, int height);

  // Read from the stream's position; raise EInvalidGraphic (or a stream
  // error) on data that does not decode, leaving the picture empty.
  virtual void LoadFromStream(TStream& stream) = 0;
  virtual void SaveToStream(TStream& stream) const = 0;
  void LoadFromFile(const std::string& path);
  void SaveToFile(const std::string& path) const;

  // Copies another picture of the same class; raises EConvertError otherwise.
  virtual void Assign(const TGraphic& source);

  // Paints the picture into rect of the canvas, scaled to fit it.
  virtual void Draw(TCanvas& canvas, const TRect& rect) const = 0;
};

using TGraphicClass = const TClass*;

// Creates a picture of a class descending from TGraphic; none for others.
Owned<TGraphic> NewGraphic(TGraphicClass cls);

// The picture classes by name ("TBitmap", "TPngImage", "TJPEGImage", "TIcon",
// "TMetafile" and whatever else is registered); none for other names or for
// classes that are not pictures.
void RegisterGraphicClass(const TClass& cls);
TGraphicClass FindGraphicClass(const std::string& name);
// The class that reads files of an extension (".png", "jpg", ...); none when
// unknown.
TGraphicClass GraphicClassForExtension(const std::string& extension);

enum class TPixelFormat { pfDevice, pf24bit, pf32bit };
enum class TAlphaFormat { afIgnored, afDefined };
enum class TBrushStyle { bsSolid, bsClear };
enum class TPenStyle { psSolid, psDash, psDot, psDashDot, psClear };
// pmNot inverts what is under the pen (design-time outlines).
enum class TPenMode { pmCopy, pmNot };

struct TBrush {
  TColor Color = clWhite;
  TBrushStyle Style = TBrushStyle::bsSolid;
};

struct TPen {
  TColor Color = clBlack;
  int Width = 1;
  TPenStyle Style = TPenStyle::psSolid;
  TPenMode Mode = TPenMode::pmCopy;
};

class TBitmap;
namespace detail {
struct TPaintDevice;
}

// Draws on a bitmap's pixels, or on the window whose paint event the window
// layer has bound to it. Fills and lines on a bitmap write opaque pixels.
// The canvas's Lock keeps a work thread that paints into the bitmap apart
// from another thread drawing it. Text needs the GUI application: without
// one, text measures 0 and is not drawn.
class TCanvas : public TObject {
  PLAT_CLASS(TCanvas, TObject)

 public:
  explicit TCanvas(TBitmap* owner = nullptr) : owner_(owner) {}

  TFont Font;
  TBrush Brush;
  TPen Pen;

  void FillRect(const TRect& rect);
  // A one-pixel frame inside rect in the brush colour.
  void FrameRect(const TRect& rect);
  // Filled with the brush and outlined with the pen.
  void Rectangle(const TRect& rect);
  void MoveTo(int x, int y);
  // A line from the pen position to (x, y), the end pixel left out.
  void LineTo(int x, int y);
  TPoint PenPos() const { return pen_pos_; }

  TColor Pixel(int x, int y) const;  // clNone outside, and on a window
  void SetPixel(int x, int y, TColor color);

  void Draw(int x, int y, const TGraphic& graphic);
  void StretchDraw(const TRect& rect, const TGraphic& graphic);

  // Text in the canvas's font, on one line, "&" taken as it stands.
  TSize TextExtent(const std::string& text) const;
  int TextWidth(const std::string& text) const { return TextExtent(text).cx; }
  int TextHeight(const std::string& text) const { return TextExtent(text).cy; }
  // Draws with the top-left of the text at (x, y), on the brush colour unless
  // the brush is clear; the pen position moves to the text's right end.
  void TextOut(int x, int y, const std::string& text);
  // The same, clipped to rect (the brush fills all of rect first).
  void TextRect(const TRect& rect, int x, int y, const std::string& text);

  // The drawable area: the bitmap, or the bound window's area.
  TRect ClipRect() const;

  void Lock() { MonitorEnter(); }
  void Unlock() { MonitorExit(); }

  TBitmap* Bitmap() const { return owner_; }
  // Whether a window's paint event is bound (see platform/graphics_qt.h).
  bool HandleAllocated() const;

 private:
  friend struct detail::TPaintDevice;
  TBitmap* owner_;
  detail::TPaintDevice* device_ = nullptr;
  TPoint pen_pos_;
};

// A frame of width lines inside rect: top and left edges in top_color,
// bottom and right edges in bottom_color; rect shrinks by width on each side.
void Frame3D(TCanvas& canvas, TRect& rect, TColor top_color, TColor bottom_color, int width);

// A bitmap in memory: 32-bit (blue, green, red, alpha per pixel) or 24-bit
// (blue, green, red), rows top-down.
class TBitmap : public TGraphic {
  PLAT_CLASS(TBitmap, TGraphic)

 public:
  TBitmap();
  ~TBitmap() override;

  int Width() const override;
  int Height() const override;
  void SetSize(int width, int height) override;
  void SetWidth(int width) { SetSize(width, Height()); }
  void SetHeight(int height) { SetSize(Width(), height); }

  TPixelFormat PixelFormat() const { return format_; }
  void SetPixelFormat(TPixelFormat format);
  // Whether the alpha bytes of a 32-bit bitmap take part in drawing it.
  TAlphaFormat AlphaFormat() const { return alpha_; }
  void SetAlphaFormat(TAlphaFormat alpha) { alpha_ = alpha; }
  bool Transparent() const override { return alpha_ == TAlphaFormat::afDefined; }

  TCanvas& Canvas() { return *canvas_; }
  // Sets every pixel to the 0xAARRGGBB value (0: fully transparent black).
  void Erase(uint32_t argb = 0);
  // Row y: 4 bytes a pixel in 32 bits (as one uint32_t 0xAARRGGBB), 3 in 24.
  uint8_t* ScanLine(int y);
  const uint8_t* ScanLine(int y) const;

  // BMP files.
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) const override;
  void Assign(const TGraphic& source) override;
  void Draw(TCanvas& canvas, const TRect& rect) const override;

  // The pixels for the platform's own drawing code.
  QImage& Image() { return *image_; }
  const QImage& Image() const { return *image_; }
  void SetImage(const QImage& image);

 private:
  std::unique_ptr<QImage> image_;
  Owned<TCanvas> canvas_;
  TPixelFormat format_ = TPixelFormat::pfDevice;
  TAlphaFormat alpha_ = TAlphaFormat::afIgnored;
};

// Vector pictures of the Windows platform; they cannot be decoded here, so
// loading one fails (EInvalidGraphic) and the picture stays empty.
class TMetafile : public TGraphic {
  PLAT_CLASS(TMetafile, TGraphic)

 public:
  int Width() const override { return 0; }
  int Height() const override { return 0; }
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) const override;
  void Draw(TCanvas&, const TRect&) const override {}
};

}  // namespace plat
