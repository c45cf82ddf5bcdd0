// Platform-internal helpers between the picture classes and Qt's images and
// painters. Only the platform's own sources include this.
#pragma once

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRegion>

#include <utility>

#include "platform/graphics.h"
#include "platform/regions.h"

namespace plat::detail {

// Paints image into rect of the canvas (its bitmap or its bound window),
// scaled smoothly when the sizes differ; blend: composite by the image's
// alpha, else copy it opaque.
void PaintImage(TCanvas& canvas, const TRect& rect, const QImage& image, bool blend);

// A copy of a 32-bit image with every alpha byte set to 255.
QImage Opaque(const QImage& image);

// TColor to Qt's 0xAARRGGBB, opaque.
inline uint32_t ToArgb(TColor c) {
  c = ColorToRGB(c);
  return 0xFF000000u | ((static_cast<uint32_t>(c) & 0xFF) << 16) |
         (static_cast<uint32_t>(c) & 0xFF00) | ((static_cast<uint32_t>(c) >> 16) & 0xFF);
}
inline TColor FromArgb(uint32_t argb) {
  return static_cast<TColor>(((argb >> 16) & 0xFF) | (argb & 0xFF00) | ((argb & 0xFF) << 16));
}
inline QColor ToQColor(TColor c) { return QColor::fromRgb(ToArgb(c)); }

// The whole remaining stream as bytes; raises EInvalidGraphic above limit.
QByteArray ReadRest(TStream& stream, int64_t limit = int64_t{1} << 30);

// Whether a GUI application runs: fonts and text need one.
bool HasGuiApplication();

// The Qt font that draws a TFont: the pixel height taken from Height, the
// face asked for first and the installed faces of its kind after it.
QFont ToQFont(const TFont& font);

// The pixels of a region, for window shapes and clipping.
QRegion ToQRegion(const TRegion& region);

// A window's painter lent to a canvas while its paint event runs: the window
// layer binds it for the event's length; area is the window's client area.
struct TPaintDevice {
  QPainter* Painter;
  TRect Area;
  static TPaintDevice* Of(const TCanvas& canvas) { return canvas.device_; }
  static void Set(TCanvas& canvas, TPaintDevice* device) { canvas.device_ = device; }
};

// Binds painter to canvas until destroyed; a binding already in place comes
// back afterwards (a paint event inside another).
class TCanvasBinding {
 public:
  TCanvasBinding(TCanvas& canvas, QPainter& painter, const TRect& area)
      : canvas_(canvas), device_{&painter, area}, previous_(TPaintDevice::Of(canvas)) {
    TPaintDevice::Set(canvas_, &device_);
  }
  ~TCanvasBinding() { TPaintDevice::Set(canvas_, previous_); }
  TCanvasBinding(const TCanvasBinding&) = delete;
  TCanvasBinding& operator=(const TCanvasBinding&) = delete;

 private:
  TCanvas& canvas_;
  TPaintDevice device_;
  TPaintDevice* previous_;
};

// Runs fn(QPainter&) on the canvas's target: the bound window (its painter
// state restored afterwards), else a painter opened on the bitmap's pixels.
// False when the canvas has neither.
template <class F>
bool WithPainter(TCanvas& canvas, F&& fn) {
  if (TPaintDevice* d = TPaintDevice::Of(canvas)) {
    d->Painter->save();
    std::forward<F>(fn)(*d->Painter);
    d->Painter->restore();
    return true;
  }
  TBitmap* b = canvas.Bitmap();
  if (!b || b->Image().isNull()) return false;
  QPainter p(&b->Image());
  std::forward<F>(fn)(p);
  return true;
}

}  // namespace plat::detail
