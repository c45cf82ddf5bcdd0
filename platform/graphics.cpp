/*
 * Draws pictures and shapes onto in-memory bitmaps or onto a window bound for painting, and finds
 * and creates picture classes by name or file extension. A canvas looks for a bound paint device
 * first and otherwise works on its owner bitmap. Drawing a picture passes from the canvas to the
 * picture's virtual Draw, which for a bitmap ends in PaintImage and a painter. Fills and lines on
 * a bitmap bypass the painter and write the rows directly, so the byte order used in PutPixel,
 * FillRect, Pixel and QtFormat has to agree.
 */
#include "platform/graphics.h"

#include <QBuffer>
#include <QFontMetrics>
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

int ScreenColorDepth() { return 32; }

// --- TGraphic

void TGraphic::SetSize(int, int) {}

// The file forms are not virtual: a picture class supplies only the stream forms, and these open
// the file and pass it on.
void TGraphic::LoadFromFile(const std::string& path) {
  TFileStream f(path, fmOpenRead);
  LoadFromStream(f);
}

void TGraphic::SaveToFile(const std::string& path) const {
  TFileStream f(path, fmCreate);
  SaveToStream(f);
}

// The base accepts no source at all; a class that can copy overrides this, as TBitmap does.
void TGraphic::Assign(const TGraphic& source) {
  throw EConvertError("Cannot assign a " + source.ClassName() + " to a " + ClassName());
}

// --- class registry

namespace {

std::once_flag g_builtins_once;

void RegisterBuiltins() {
  // Runs once even when several threads make their first lookup together; the others wait until
  // the registration is complete.
  std::call_once(g_builtins_once, [] {
    for (const TClass* c :
         {&TBitmap::StaticClass(), &TMetafile::StaticClass(), &TPngImage::StaticClass(),
          &TJPEGImage::StaticClass(), &TIcon::StaticClass()})
      RegisterClass(*c);
  });
}

// Changes only A to Z, whatever the locale, and leaves other bytes alone: 'P' (80) becomes 'p'
// (112).
std::string LowerAscii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return s;
}

}  // namespace

Owned<TGraphic> NewGraphic(TGraphicClass cls) {
  // The descent check has to come before the static_cast below, which does not verify the type
  // itself.
  if (!cls || !cls->InheritsFrom(TGraphic::StaticClass())) return nullptr;
  TObject* obj = cls->NewInstance();
  if (!obj) return nullptr;
  return Owned<TGraphic>(Finish(static_cast<TGraphic*>(obj)));
}

void RegisterGraphicClass(const TClass& cls) {
  // The built-ins go in first, so an added class follows them whether or not a lookup has happened
  // yet.
  RegisterBuiltins();
  RegisterClass(cls);
}

TGraphicClass FindGraphicClass(const std::string& name) {
  RegisterBuiltins();
  const TClass* c = FindClass(name);
  return c && c->InheritsFrom(TGraphic::StaticClass()) ? c : nullptr;
}

// A fixed table, matched without regard to ASCII case and with one leading dot dropped: ".JPG" is
// looked up as "jpg". It does not consult the registry, so a class added by RegisterGraphicClass
// is not found here.
TGraphicClass GraphicClassForExtension(const std::string& extension) {
  std::string ext = LowerAscii(extension);
  if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
  if (ext == "bmp" || ext == "dib") return &TBitmap::StaticClass();
  if (ext == "png") return &TPngImage::StaticClass();
  if (ext == "jpg" || ext == "jpeg" || ext == "jpe" || ext == "jfif")
    return &TJPEGImage::StaticClass();
  if (ext == "ico") return &TIcon::StaticClass();
  if (ext == "wmf" || ext == "emf") return &TMetafile::StaticClass();
  return nullptr;
}

// --- helpers

namespace detail {

void PaintImage(TCanvas& canvas, const TRect& rect, const QImage& image, bool blend) {
  if (image.isNull() || rect.Width() <= 0 || rect.Height() <= 0) return;
  TBitmap* target = canvas.Bitmap();
  // Painting a bitmap onto itself needs its own copy of the source.
  const QImage source = (target && &target->Image() == &image) ? image.copy() : image;
  WithPainter(canvas, [&](QPainter& p) {
    // Source mode replaces the target's pixels, alpha included. That is why an unblended image
    // goes through Opaque below: its unused alpha bytes would otherwise land in the target.
    p.setCompositionMode(blend ? QPainter::CompositionMode_SourceOver
                               : QPainter::CompositionMode_Source);
    if (rect.Width() != source.width() || rect.Height() != source.height())
      p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p.drawImage(QRect(rect.Left, rect.Top, rect.Width(), rect.Height()),
                blend ? source : Opaque(source));
  });
}

QImage Opaque(const QImage& image) {
  if (image.format() != QImage::Format_ARGB32) return image;
  const int width = image.width(), height = image.height();
  // Decoded photos are opaque already: no copy for them.
  bool opaque = true;
  for (int y = 0; y < height && opaque; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
    // ANDing a row's pixels leaves the alpha at FF only if each pixel has FF: FF and 80 give 80,
    // and the scan ends at that row.
    uint32_t all = 0xFF000000u;
    for (int x = 0; x < width; ++x) all &= row[x];
    opaque = (all & 0xFF000000u) == 0xFF000000u;
  }
  if (opaque) return image;
  // The alpha is raised in a deep copy, so the caller's image keeps its own.
  QImage out = image.copy();
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(out.scanLine(y));
    for (int x = 0; x < width; ++x) row[x] |= 0xFF000000u;
  }
  return out;
}

QByteArray ReadRest(TStream& stream, int64_t limit) {
  const int64_t pos = stream.Position();
  const int64_t size = stream.Size();
  QByteArray bytes;
  // A remainder over the limit is not refused here but falls through to the chunk loop, which
  // throws. With a limit of 100, position 10 and size 200, the 190 bytes left fail there.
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
    // Checked before appending, so the buffer never grows past the limit.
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
  // LineTo relies on this clipping: a thick pen near an edge asks for pixels outside the image.
  if (x < 0 || y < 0 || x >= img.width() || y >= img.height()) return;
  uint8_t* row = img.scanLine(y);
  if (img.depth() == 32) {
    reinterpret_cast<uint32_t*>(row)[x] = argb;
  } else {
    // Blue comes first in memory: 0xFF112233 is stored as 33, 22, 11, and the alpha is dropped.
    row[3 * x] = static_cast<uint8_t>(argb);
    row[3 * x + 1] = static_cast<uint8_t>(argb >> 8);
    row[3 * x + 2] = static_cast<uint8_t>(argb >> 16);
  }
}

// QRect takes a size, not an exclusive corner, so Right and Bottom go in as width and height.
QRect ToQRect(const TRect& r) { return QRect(r.Left, r.Top, r.Width(), r.Height()); }

}  // namespace

void TCanvas::FillRect(const TRect& rect) {
  if (Brush.Style == TBrushStyle::bsClear) return;
  if (detail::TPaintDevice* d = detail::TPaintDevice::Of(*this)) {
    if (rect.Width() > 0 && rect.Height() > 0)
      d->Painter->fillRect(ToQRect(rect), detail::ToQColor(Brush.Color));
    return;
  }
  if (!owner_) return;
  QImage& img = owner_->Image();
  // Clips to the image, since the row writes below do no checks: on an 8-pixel-wide bitmap, Left
  // -5 and Right 10 become 0 and 8. An empty or inverted rectangle, or an empty bitmap, then fails
  // the l < r or t < b test.
  const int l = std::max(rect.Left, 0), t = std::max(rect.Top, 0);
  const int r = std::min(rect.Right, img.width()), b = std::min(rect.Bottom, img.height());
  const uint32_t argb = detail::ToArgb(Brush.Color);
  if (l >= r || t >= b) return;
  // Row by row: a thumbnail is filled for every found file.
  const bool wide = img.depth() == 32;
  for (int y = t; y < b; ++y) {
    uint8_t* row = img.scanLine(y);
    if (wide) {
      std::fill(reinterpret_cast<uint32_t*>(row) + l, reinterpret_cast<uint32_t*>(row) + r, argb);
    } else {
      for (int x = l; x < r; ++x) {
        row[3 * x] = static_cast<uint8_t>(argb);
        row[3 * x + 1] = static_cast<uint8_t>(argb >> 8);
        row[3 * x + 2] = static_cast<uint8_t>(argb >> 16);
      }
    }
  }
}

void TCanvas::FrameRect(const TRect& rect) {
  if (rect.Right <= rect.Left || rect.Bottom <= rect.Top) return;
  const TBrush keep = Brush;
  // FillRect does nothing with a clear brush, so the style is forced to solid for the frame and
  // the whole brush is put back at the end.
  Brush.Style = TBrushStyle::bsSolid;
  FillRect(Rect(rect.Left, rect.Top, rect.Right, rect.Top + 1));
  // Right and Bottom lie outside, so the far edges sit one pixel in: a 10 by 5 rectangle at the
  // origin gets rows 0 and 4 and columns 0 and 9.
  FillRect(Rect(rect.Left, rect.Bottom - 1, rect.Right, rect.Bottom));
  FillRect(Rect(rect.Left, rect.Top, rect.Left + 1, rect.Bottom));
  FillRect(Rect(rect.Right - 1, rect.Top, rect.Right, rect.Bottom));
  Brush = keep;
}

void TCanvas::Rectangle(const TRect& rect) {
  FillRect(rect);
  if (Pen.Style == TPenStyle::psClear || rect.Right <= rect.Left || rect.Bottom <= rect.Top) return;
  const TPoint keep = pen_pos_;
  // Each line leaves out its end pixel and the next one starts there, so the closed path has no
  // gap at the corners. Rect(0, 0, 10, 5) runs through (9, 0), (9, 4) and (0, 4) back to (0, 0).
  MoveTo(rect.Left, rect.Top);
  LineTo(rect.Right - 1, rect.Top);
  LineTo(rect.Right - 1, rect.Bottom - 1);
  LineTo(rect.Left, rect.Bottom - 1);
  LineTo(rect.Left, rect.Top);
  pen_pos_ = keep;
}

void TCanvas::MoveTo(int x, int y) { pen_pos_ = {x, y}; }

void TCanvas::LineTo(int x, int y) {
  const TPoint from = pen_pos_;
  // The pen moves before any early return, so a clear pen or a canvas without a target still
  // advances the position for the next line.
  pen_pos_ = {x, y};
  if (Pen.Style == TPenStyle::psClear) return;
  if (detail::TPaintDevice* d = detail::TPaintDevice::Of(*this)) {
    QPainter& p = *d->Painter;
    // The painter is shared by the drawing calls of the paint event, so the pen and the inverting
    // mode must not outlast this line.
    p.save();
    QPen pen(detail::ToQColor(Pen.Color), std::max(Pen.Width, 1));
    // Qt's default square cap would extend the line by half its width beyond both ends.
    pen.setCapStyle(Qt::FlatCap);
    switch (Pen.Style) {
      case TPenStyle::psDash: pen.setStyle(Qt::DashLine); break;
      case TPenStyle::psDot: pen.setStyle(Qt::DotLine); break;
      case TPenStyle::psDashDot: pen.setStyle(Qt::DashDotLine); break;
      default: break;
    }
    if (Pen.Mode == TPenMode::pmNot) p.setCompositionMode(QPainter::RasterOp_NotDestination);
    p.setPen(pen);
    p.drawLine(from.X, from.Y, x, y);
    p.restore();
    return;
  }
  if (!owner_) return;
  QImage& img = owner_->Image();
  const uint32_t argb = detail::ToArgb(Pen.Color);
  const bool invert = Pen.Mode == TPenMode::pmNot;
  // A square of thick pixels is stamped around each point: width 3 covers x0 - 1 to x0 + 1, width
  // 2 covers x0 - 1 and x0.
  const int half = std::max(Pen.Width, 1) / 2;
  const int thick = std::max(Pen.Width, 1);
  // Dashes of the platform's cosmetic pens: 18 on 6 off, dots 3 on 3 off.
  const int on = Pen.Style == TPenStyle::psDash ? 18 : Pen.Style == TPenStyle::psDot ? 3 : 0;
  const int period = on == 18 ? 24 : 6;
  // Counts from 0 in each call, so a dash pattern starts afresh with every line; for dashes, steps
  // 0 to 17 are drawn and 18 to 23 skipped.
  int step = 0;
  // Bresenham; the end point is left out, as the platform's lines do.
  int x0 = from.X, y0 = from.Y;
  const int dx = std::abs(x - x0), sx = x0 < x ? 1 : -1;
  const int dy = -std::abs(y - y0), sy = y0 < y ? 1 : -1;
  // dy is kept negative, so err combines both distances. From (0, 0) to (3, 1), err starts at 2
  // and the points drawn are (0, 0), (1, 0) and (2, 1). Equal start and end points draw nothing.
  int err = dx + dy;
  while (x0 != x || y0 != y) {
    if (on == 0 || step++ % period < on) {
      for (int oy = 0; oy < thick; ++oy)
        for (int ox = 0; ox < thick; ++ox) {
          const int px = x0 - half + ox, py = y0 - half + oy;
          if (invert) {
            const TColor under = Pixel(px, py);
            // Pixel gives clNone outside the bitmap, where there is nothing to invert. The mask
            // keeps just the three colour bytes, so black (0) turns into white (0xFFFFFF).
            if (under != clNone) PutPixel(img, px, py, detail::ToArgb(~under & 0xFFFFFF));
          } else {
            PutPixel(img, px, py, argb);
          }
        }
    }
    // Taken once before either step, so both tests see the same error and one pass can move
    // diagonally.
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
  // Reads come only from bitmap memory; while a window is bound there are no pixels to read back.
  if (!owner_ || device_) return clNone;
  const QImage& img = owner_->Image();
  if (x < 0 || y < 0 || x >= img.width() || y >= img.height()) return clNone;
  const uint8_t* row = img.constScanLine(y);
  if (img.depth() == 32) return detail::FromArgb(reinterpret_cast<const uint32_t*>(row)[x]);
  return RGB(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
}

void TCanvas::SetPixel(int x, int y, TColor color) {
  if (device_) {
    device_->Painter->fillRect(QRect(x, y, 1, 1), detail::ToQColor(color));
    return;
  }
  if (owner_) PutPixel(owner_->Image(), x, y, detail::ToArgb(color));
}

void TCanvas::Draw(int x, int y, const TGraphic& graphic) {
  // Draws at the picture's own size, so PaintImage has no scaling to do for a bitmap.
  graphic.Draw(*this, Bounds(x, y, graphic.Width(), graphic.Height()));
}

void TCanvas::StretchDraw(const TRect& rect, const TGraphic& graphic) { graphic.Draw(*this, rect); }

TSize TCanvas::TextExtent(const std::string& text) const {
  if (!detail::HasGuiApplication()) return {};
  const QFontMetrics m(detail::ToQFont(Font));
  return {m.horizontalAdvance(QString::fromStdString(text)), m.height()};
}

void TCanvas::TextOut(int x, int y, const std::string& text) {
  // Measured first, so the brush fills just the text's box and the pen can move by the same width.
  // Without a GUI application the size is 0 and the pen ends at (x, y).
  const TSize size = TextExtent(text);
  TextRect(Bounds(x, y, size.cx, size.cy), x, y, text);
  pen_pos_ = {x + size.cx, y};
}

void TCanvas::TextRect(const TRect& rect, int x, int y, const std::string& text) {
  if (!detail::HasGuiApplication()) return;
  // Fills before the test for empty text, so an empty string still clears the rectangle to the
  // brush colour.
  FillRect(rect);
  if (text.empty() || rect.Width() <= 0 || rect.Height() <= 0) return;
  const QFont font = detail::ToQFont(Font);
  detail::WithPainter(*this, [&](QPainter& p) {
    // Intersecting narrows a clip already set on the painter instead of replacing it.
    p.setClipRect(ToQRect(rect), Qt::IntersectClip);
    p.setFont(font);
    p.setPen(detail::ToQColor(Font.Color()));
    // Qt places text by its baseline, so the ascent is added to the top: y 10 with an ascent of 12
    // draws at 22.
    p.drawText(QPoint(x, y + QFontMetrics(font).ascent()), QString::fromStdString(text));
  });
}

TRect TCanvas::ClipRect() const {
  if (device_) return device_->Area;
  if (owner_) return Rect(0, 0, owner_->Width(), owner_->Height());
  return {};
}

// False only for a canvas with neither target, on which FillRect, LineTo and SetPixel paint
// nothing.
bool TCanvas::HandleAllocated() const { return device_ != nullptr || owner_ != nullptr; }

void Frame3D(TCanvas& canvas, TRect& rect, TColor top_color, TColor bottom_color, int width) {
  const TPen keep = canvas.Pen;
  canvas.Pen.Width = 1;
  canvas.Pen.Style = TPenStyle::psSolid;
  canvas.Pen.Mode = TPenMode::pmCopy;
  // LineTo needs the coordinates of the last pixels, not the exclusive edges; the 1 is added back
  // after the loop. Rect(0, 0, 10, 10) with width 1 is drawn from 0 to 9 and returned as (1, 1, 9,
  // 9).
  rect.Bottom -= 1;
  rect.Right -= 1;
  for (int i = 0; i < width; ++i) {
    canvas.Pen.Color = top_color;
    canvas.MoveTo(rect.Left, rect.Bottom);
    canvas.LineTo(rect.Left, rect.Top);
    canvas.LineTo(rect.Right, rect.Top);
    canvas.Pen.Color = bottom_color;
    canvas.LineTo(rect.Right, rect.Bottom);
    // Aims one pixel past the left edge because the end pixel is left out; the bottom-left corner
    // thus ends up in bottom_color.
    canvas.LineTo(rect.Left - 1, rect.Bottom);
    InflateRect(rect, -1, -1);
  }
  rect.Bottom += 1;
  rect.Right += 1;
  canvas.Pen = keep;
}

// --- TBitmap

namespace {

// pfDevice and pf32bit share one layout. BGR888 matches the blue, green, red order that PutPixel
// writes.
QImage::Format QtFormat(TPixelFormat f) {
  return f == TPixelFormat::pf24bit ? QImage::Format_BGR888 : QImage::Format_ARGB32;
}

}  // namespace

// The canvas keeps a plain pointer back to this bitmap, which owns it, so it must not be used
// after the bitmap is gone.
TBitmap::TBitmap() : image_(std::make_unique<QImage>()), canvas_(New<TCanvas>(this)) {}

// Defined here because the header only declares QImage, and unique_ptr needs the complete type to
// delete it.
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
  // Tested before the old image is replaced, so a failed allocation leaves the bitmap as it was.
  if (fresh.isNull()) throw EOutOfResources("Out of system resources");
  fresh.fill(0xFFFFFFFFu);  // a new bitmap is white, as the platform's are
  // QImage shares its pixels, so this keeps the old ones alive without copying them.
  const QImage old = *image_;
  *image_ = fresh;
  if (!old.isNull()) {
    const int w = std::min(old.width(), width), h = std::min(old.height(), height);
    const int bpp = old.depth() / 8;
    // Goes row by row because rows are padded and the two widths differ; only the shared top-left
    // part is copied, such as 30 bytes for 10 pixels of 24 bits.
    for (int y = 0; y < h; ++y)
      std::memcpy(image_->scanLine(y), old.constScanLine(y), static_cast<size_t>(w * bpp));
  }
}

void TBitmap::SetPixelFormat(TPixelFormat format) {
  if (format == format_) return;
  format_ = format;
  // With no pixels yet, only the format is noted, and the next SetSize allocates in it.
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
  // scanLine first unshares pixels held in common with another QImage, so writes stay in this
  // bitmap. The pointer is good only until the image is replaced, for example by SetSize.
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
  // A first image settles an undecided format as 32 bits. The alpha setting is left alone, so the
  // caller chooses whether the alpha counts.
  if (format_ == TPixelFormat::pfDevice) format_ = TPixelFormat::pf32bit;
  *image_ = image.convertToFormat(QtFormat(format_));
}

void TBitmap::LoadFromStream(TStream& stream) {
  // Takes everything left in the stream, so data stored after the bitmap is consumed too.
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
    // Files without alpha and of any depth other than 32, such as palette images, are widened to
    // 24 bits.
    format_ = img.depth() == 32 ? TPixelFormat::pf32bit : TPixelFormat::pf24bit;
    alpha_ = TAlphaFormat::afIgnored;
  }
  *image_ = img.convertToFormat(QtFormat(format_));
}

void TBitmap::SaveToStream(TStream& stream) const {
  QByteArray bytes;
  QBuffer buf(&bytes);
  buf.open(QIODevice::WriteOnly);
  const QImage out =
      Transparent() ? *image_ : detail::Opaque(*image_).convertToFormat(QImage::Format_RGB32);
  // Encodes into memory first, so a failure writes nothing to the stream. Qt does not save a null
  // image, so an empty bitmap ends here.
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
  // Any other picture class is rendered through its own Draw. The old image is dropped first
  // because SetSize returns early on an equal size and would keep pixels in the former format.
  format_ = TPixelFormat::pf32bit;
  *image_ = QImage();
  SetSize(source.Width(), source.Height());
  if (!source.Empty()) {
    // SetSize fills with white; clearing to transparent keeps that white from showing through the
    // source's transparent parts.
    image_->fill(0u);
    alpha_ = source.Transparent() ? TAlphaFormat::afDefined : TAlphaFormat::afIgnored;
    source.Draw(Canvas(), Rect(0, 0, Width(), Height()));
  }
}

void TBitmap::Draw(TCanvas& canvas, const TRect& rect) const {
  detail::PaintImage(canvas, rect, *image_, Transparent());
}

// --- TMetafile

void TMetafile::LoadFromStream(TStream&) {
  // Throws without reading, so the stream's position does not move.
  throw EInvalidGraphic("Metafiles cannot be shown on this system");
}

void TMetafile::SaveToStream(TStream&) const {}

}  // namespace plat
