#include "platform/graphics.h"

#include <QBuffer>
#include <QPainter>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/graphics_qt.h"
#include "platform/icon.h"
#include "platform/jpeg.h"
#include "platform/png.h"

namespace plat {

TColor GetSysColor(int index) {
  switch (index) {
    case COLOR_WINDOW: return clWhite;
    case COLOR_WINDOWTEXT: return clBlack;
    case COLOR_BTNFACE: return RGB(240, 240, 240);
    case COLOR_BTNSHADOW: return RGB(160, 160, 160);
    case COLOR_BTNHIGHLIGHT: return clWhite;
    case COLOR_HIGHLIGHT: return RGB(0, 120, 215);
    case COLOR_HOTLIGHT: return RGB(0, 102, 204);
    default: return 0;
  }
}

TColor ColorToRGB(TColor color) {
  if (color == clNone || color == clDefault) return clBlack;
  if (color < 0) return GetSysColor(color & 0xFF);
  return color & 0xFFFFFF;
}

int ScreenColorDepth() { return 32; }

// --- TGraphic

void TGraphic::SetSize(int, int) {}

void TGraphic::LoadFromFile(const std::string& path) {
  TFileStream f(path, fmOpenRead);
  LoadFromStream(f);
}

void TGraphic::SaveToFile(const std::string& path) const {
  TFileStream f(path, fmCreate);
  SaveToStream(f);
}

void TGraphic::Assign(const TGraphic& source) {
  throw EConvertError("Cannot assign a " + source.ClassName() + " to a " + ClassName());
}

// --- class registry

namespace {

std::once_flag g_builtins_once;

void RegisterBuiltins() {
  std::call_once(g_builtins_once, [] {
    for (const TClass* c : {&TBitmap::StaticClass(), &TMetafile::StaticClass(), &TPngImage::StaticClass(),
                            &TJPEGImage::StaticClass(), &TIcon::StaticClass()})
      RegisterClass(*c);
  });
}

std::string LowerAscii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return s;
}

}  // namespace

Owned<TGraphic> NewGraphic(TGraphicClass cls) {
  if (!cls || !cls->InheritsFrom(TGraphic::StaticClass())) return nullptr;
  TObject* obj = cls->NewInstance();
  if (!obj) return nullptr;
  return Owned<TGraphic>(Finish(static_cast<TGraphic*>(obj)));
}

void RegisterGraphicClass(const TClass& cls) {
  RegisterBuiltins();
  RegisterClass(cls);
}

TGraphicClass FindGraphicClass(const std::string& name) {
  RegisterBuiltins();
  const TClass* c = FindClass(name);
  return c && c->InheritsFrom(TGraphic::StaticClass()) ? c : nullptr;
}

TGraphicClass GraphicClassForExtension(const std::string& extension) {
  std::string ext = LowerAscii(extension);
  if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
  if (ext == "bmp" || ext == "dib") return &TBitmap::StaticClass();
  if (ext == "png") return &TPngImage::StaticClass();
  if (ext == "jpg" || ext == "jpeg" || ext == "jpe" || ext == "jfif") return &TJPEGImage::StaticClass();
  if (ext == "ico") return &TIcon::StaticClass();
  if (ext == "wmf" || ext == "emf") return &TMetafile::StaticClass();
  return nullptr;
}

// --- helpers

namespace detail {

void PaintImage(TCanvas& canvas, const TRect& rect, const QImage& image, bool blend) {
  TBitmap* target = canvas.Bitmap();
  if (!target || image.isNull() || rect.Width() <= 0 || rect.Height() <= 0) return;
  QImage& dest = target->Image();
  if (dest.isNull()) return;
  // Painting a bitmap onto itself needs its own copy of the source.
  const QImage source = (&dest == &image) ? image.copy() : image;
  QPainter p(&dest);
  p.setCompositionMode(blend ? QPainter::CompositionMode_SourceOver : QPainter::CompositionMode_Source);
  if (rect.Width() != source.width() || rect.Height() != source.height())
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
  p.drawImage(QRect(rect.Left, rect.Top, rect.Width(), rect.Height()), blend ? source : Opaque(source));
}

QImage Opaque(const QImage& image) {
  if (image.format() != QImage::Format_ARGB32) return image;
  QImage out = image.copy();
  for (int y = 0; y < out.height(); ++y) {
    auto* row = reinterpret_cast<uint32_t*>(out.scanLine(y));
    for (int x = 0; x < out.width(); ++x) row[x] |= 0xFF000000u;
  }
  return out;
}

QByteArray ReadRest(TStream& stream, int64_t limit) {
  const int64_t pos = stream.Position();
  const int64_t size = stream.Size();
  QByteArray bytes;
  if (size >= pos && size - pos <= limit) {
    bytes.resize(static_cast<qsizetype>(size - pos));
    if (!bytes.isEmpty()) stream.ReadBuffer(bytes.data(), bytes.size());
    return bytes;
  }
  // A stream without a known size: read in chunks up to the limit.
  char chunk[65536];
  for (;;) {
    const int64_t n = stream.Read(chunk, sizeof chunk);
    if (n <= 0) break;
    if (bytes.size() + n > limit) throw EInvalidGraphic("Picture data too large");
    bytes.append(chunk, static_cast<qsizetype>(n));
  }
  return bytes;
}

}  // namespace detail

// --- TCanvas

namespace {

// Writes a pixel of a 32- or 24-bit image; false outside.
void PutPixel(QImage& img, int x, int y, uint32_t argb) {
  if (x < 0 || y < 0 || x >= img.width() || y >= img.height()) return;
  uint8_t* row = img.scanLine(y);
  if (img.depth() == 32) {
    reinterpret_cast<uint32_t*>(row)[x] = argb;
  } else {
    row[3 * x] = static_cast<uint8_t>(argb);
    row[3 * x + 1] = static_cast<uint8_t>(argb >> 8);
    row[3 * x + 2] = static_cast<uint8_t>(argb >> 16);
  }
}

}  // namespace

void TCanvas::FillRect(const TRect& rect) {
  if (!owner_ || Brush.Style == TBrushStyle::bsClear) return;
  QImage& img = owner_->Image();
  const int l = std::max(rect.Left, 0), t = std::max(rect.Top, 0);
  const int r = std::min(rect.Right, img.width()), b = std::min(rect.Bottom, img.height());
  const uint32_t argb = detail::ToArgb(Brush.Color);
  for (int y = t; y < b; ++y)
    for (int x = l; x < r; ++x) PutPixel(img, x, y, argb);
}

void TCanvas::FrameRect(const TRect& rect) {
  if (!owner_ || rect.Right <= rect.Left || rect.Bottom <= rect.Top) return;
  const TBrush keep = Brush;
  Brush.Style = TBrushStyle::bsSolid;
  FillRect(Rect(rect.Left, rect.Top, rect.Right, rect.Top + 1));
  FillRect(Rect(rect.Left, rect.Bottom - 1, rect.Right, rect.Bottom));
  FillRect(Rect(rect.Left, rect.Top, rect.Left + 1, rect.Bottom));
  FillRect(Rect(rect.Right - 1, rect.Top, rect.Right, rect.Bottom));
  Brush = keep;
}

void TCanvas::MoveTo(int x, int y) { pen_pos_ = {x, y}; }

void TCanvas::LineTo(int x, int y) {
  const TPoint from = pen_pos_;
  pen_pos_ = {x, y};
  if (!owner_ || Pen.Style == TPenStyle::psClear) return;
  QImage& img = owner_->Image();
  const uint32_t argb = detail::ToArgb(Pen.Color);
  const int half = std::max(Pen.Width, 1) / 2;
  const int thick = std::max(Pen.Width, 1);
  // Bresenham; the end point is left out, as the platform's lines do.
  int x0 = from.X, y0 = from.Y;
  const int dx = std::abs(x - x0), sx = x0 < x ? 1 : -1;
  const int dy = -std::abs(y - y0), sy = y0 < y ? 1 : -1;
  int err = dx + dy;
  while (x0 != x || y0 != y) {
    for (int oy = 0; oy < thick; ++oy)
      for (int ox = 0; ox < thick; ++ox) PutPixel(img, x0 - half + ox, y0 - half + oy, argb);
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
}

TColor TCanvas::Pixel(int x, int y) const {
  if (!owner_) return clNone;
  const QImage& img = owner_->Image();
  if (x < 0 || y < 0 || x >= img.width() || y >= img.height()) return clNone;
  const uint8_t* row = img.constScanLine(y);
  if (img.depth() == 32) return detail::FromArgb(reinterpret_cast<const uint32_t*>(row)[x]);
  return RGB(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
}

void TCanvas::SetPixel(int x, int y, TColor color) {
  if (owner_) PutPixel(owner_->Image(), x, y, detail::ToArgb(color));
}

void TCanvas::Draw(int x, int y, const TGraphic& graphic) {
  graphic.Draw(*this, Bounds(x, y, graphic.Width(), graphic.Height()));
}

void TCanvas::StretchDraw(const TRect& rect, const TGraphic& graphic) { graphic.Draw(*this, rect); }

// --- TBitmap

namespace {

QImage::Format QtFormat(TPixelFormat f) {
  return f == TPixelFormat::pf24bit ? QImage::Format_BGR888 : QImage::Format_ARGB32;
}

}  // namespace

TBitmap::TBitmap() : image_(std::make_unique<QImage>()), canvas_(New<TCanvas>(this)) {}

TBitmap::~TBitmap() = default;

int TBitmap::Width() const { return image_->width(); }
int TBitmap::Height() const { return image_->height(); }

void TBitmap::SetSize(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width == Width() && height == Height()) return;
  if (width == 0 || height == 0) {
    *image_ = QImage();
    // Keep an empty image of the right format so the size reads back 0.
    return;
  }
  QImage fresh(width, height, QtFormat(format_));
  if (fresh.isNull()) throw EOutOfResources("Out of system resources");
  fresh.fill(0xFFFFFFFFu);  // a new bitmap is white, as the platform's are
  const QImage old = *image_;
  *image_ = fresh;
  if (!old.isNull()) {
    const int w = std::min(old.width(), width), h = std::min(old.height(), height);
    const int bpp = old.depth() / 8;
    for (int y = 0; y < h; ++y) std::memcpy(image_->scanLine(y), old.constScanLine(y), static_cast<size_t>(w * bpp));
  }
}

void TBitmap::SetPixelFormat(TPixelFormat format) {
  if (format == format_) return;
  format_ = format;
  if (!image_->isNull()) *image_ = image_->convertToFormat(QtFormat(format));
}

void TBitmap::Erase(uint32_t argb) {
  if (image_->isNull()) return;
  if (image_->depth() == 32) {
    image_->fill(argb);
  } else {
    for (int y = 0; y < Height(); ++y)
      for (int x = 0; x < Width(); ++x) PutPixel(*image_, x, y, argb);
  }
}

uint8_t* TBitmap::ScanLine(int y) {
  if (y < 0 || y >= Height()) throw EInvalidGraphic("Scan line index out of range");
  return image_->scanLine(y);
}

const uint8_t* TBitmap::ScanLine(int y) const {
  if (y < 0 || y >= Height()) throw EInvalidGraphic("Scan line index out of range");
  return image_->constScanLine(y);
}

void TBitmap::SetImage(const QImage& image) {
  if (image.isNull()) {
    *image_ = QImage();
    return;
  }
  if (format_ == TPixelFormat::pfDevice) format_ = TPixelFormat::pf32bit;
  *image_ = image.convertToFormat(QtFormat(format_));
}

void TBitmap::LoadFromStream(TStream& stream) {
  const QByteArray bytes = detail::ReadRest(stream);
  QImage img;
  if (!img.loadFromData(bytes, "BMP")) {
    *image_ = QImage();
    throw EInvalidGraphic("Bitmap image is not valid");
  }
  if (img.hasAlphaChannel()) {
    format_ = TPixelFormat::pf32bit;
    alpha_ = TAlphaFormat::afDefined;
  } else {
    format_ = img.depth() == 32 ? TPixelFormat::pf32bit : TPixelFormat::pf24bit;
    alpha_ = TAlphaFormat::afIgnored;
  }
  *image_ = img.convertToFormat(QtFormat(format_));
}

void TBitmap::SaveToStream(TStream& stream) const {
  QByteArray bytes;
  QBuffer buf(&bytes);
  buf.open(QIODevice::WriteOnly);
  const QImage out = Transparent() ? *image_ : detail::Opaque(*image_).convertToFormat(QImage::Format_RGB32);
  if (!out.save(&buf, "BMP")) throw EInvalidGraphic("Bitmap cannot be saved");
  stream.WriteBuffer(bytes.constData(), bytes.size());
}

void TBitmap::Assign(const TGraphic& source) {
  if (&source == this) return;
  if (auto* b = dynamic_cast<const TBitmap*>(&source)) {
    format_ = b->format_;
    alpha_ = b->alpha_;
    *image_ = b->image_->copy();
    return;
  }
  format_ = TPixelFormat::pf32bit;
  *image_ = QImage();
  SetSize(source.Width(), source.Height());
  if (!source.Empty()) {
    image_->fill(0u);
    alpha_ = source.Transparent() ? TAlphaFormat::afDefined : TAlphaFormat::afIgnored;
    source.Draw(Canvas(), Rect(0, 0, Width(), Height()));
  }
}

void TBitmap::Draw(TCanvas& canvas, const TRect& rect) const {
  detail::PaintImage(canvas, rect, *image_, Transparent());
}

// --- TMetafile

void TMetafile::LoadFromStream(TStream&) { throw EInvalidGraphic("Metafiles cannot be shown on this system"); }

void TMetafile::SaveToStream(TStream&) const {}

}  // namespace plat
