// The class library's raster graphics without any window: colours and
// rectangles, the abstract picture, a bitmap with its canvas, and the
// registry that finds picture classes by the names stored data uses.
// Pixels live in memory; nothing here needs a display.
#pragma once

#include "platform/screen.h"

#include <cstdint>
#include <memory>
#include <string>

#include "platform/object.h"
#include "platform/stream.h"

class QImage;

namespace plat {

PLAT_EXCEPTION(EInvalidGraphic, Exception);
PLAT_EXCEPTION(EOutOfResources, Exception);

// A colour value: red in the low byte, then green, then blue. Negative values
// name system colours (their low byte is the index for GetSysColor).
using TColor = int32_t;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clLime = 0x00FF00;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clDefault = 0x20000000;

inline constexpr TColor kSysColorBase = static_cast<TColor>(0xFF000000u);
inline constexpr int COLOR_WINDOW = 5;
inline constexpr int COLOR_WINDOWTEXT = 8;
inline constexpr int COLOR_BTNFACE = 15;
inline constexpr int COLOR_BTNSHADOW = 16;
inline constexpr int COLOR_HIGHLIGHT = 13;
inline constexpr int COLOR_BTNHIGHLIGHT = 20;
inline constexpr int COLOR_HOTLIGHT = 26;
inline constexpr TColor clWindow = kSysColorBase | COLOR_WINDOW;
inline constexpr TColor clWindowText = kSysColorBase | COLOR_WINDOWTEXT;
inline constexpr TColor clBtnFace = kSysColorBase | COLOR_BTNFACE;
inline constexpr TColor clBtnShadow = kSysColorBase | COLOR_BTNSHADOW;
inline constexpr TColor clBtnHighlight = kSysColorBase | COLOR_BTNHIGHLIGHT;
inline constexpr TColor clHighlight = kSysColorBase | COLOR_HIGHLIGHT;
inline constexpr TColor clHotLight = kSysColorBase | COLOR_HOTLIGHT;

// The current theme's colour for a system colour index (a fixed light theme;
// 0 for an unknown index).
TColor GetSysColor(int index);
// A plain RGB value: system colours resolved, clNone and clDefault black.
TColor ColorToRGB(TColor color);
inline constexpr TColor RGB(uint8_t r, uint8_t g, uint8_t b) {
  return static_cast<TColor>(r | (g << 8) | (b << 16));
}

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
enum class TPenStyle { psSolid, psClear };

struct TBrush {
  TColor Color = clWhite;
  TBrushStyle Style = TBrushStyle::bsSolid;
};

struct TPen {
  TColor Color = clBlack;
  int Width = 1;
  TPenStyle Style = TPenStyle::psSolid;
};

class TBitmap;

// Draws on a bitmap's pixels. Fills and lines write opaque pixels. The
// canvas's Lock keeps a work thread that paints into the bitmap apart from
// another thread drawing it.
class TCanvas : public TObject {
  PLAT_CLASS(TCanvas, TObject)

 public:
  explicit TCanvas(TBitmap* owner = nullptr) : owner_(owner) {}

  TBrush Brush;
  TPen Pen;

  void FillRect(const TRect& rect);
  // A one-pixel frame inside rect in the brush colour.
  void FrameRect(const TRect& rect);
  void MoveTo(int x, int y);
  // A line from the pen position to (x, y), the end pixel left out.
  void LineTo(int x, int y);
  TPoint PenPos() const { return pen_pos_; }

  TColor Pixel(int x, int y) const;  // clNone outside
  void SetPixel(int x, int y, TColor color);

  void Draw(int x, int y, const TGraphic& graphic);
  void StretchDraw(const TRect& rect, const TGraphic& graphic);

  void Lock() { MonitorEnter(); }
  void Unlock() { MonitorExit(); }

  TBitmap* Bitmap() const { return owner_; }

 private:
  TBitmap* owner_;
  TPoint pen_pos_;
};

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
