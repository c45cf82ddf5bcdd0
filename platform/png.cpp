/*
 * Keeps a picture as a 32-bit ARGB QImage beside a flag that says whether its alpha counts.
 * Creating, loading and assigning set the two together; saving and drawing go by the flag.
 */
#include "platform/png.h"

#include <QBuffer>

#include <algorithm>

#include "platform/graphics_qt.h"

namespace plat {

TPngImage::TPngImage() : image_(std::make_unique<QImage>()) {}

TPngImage::~TPngImage() = default;

void TPngImage::CreateBlank(int width, int height, bool alpha) {
  // Set before the early return, so that an empty picture remembers it for a later SetSize().
  alpha_ = alpha;
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width == 0 || height == 0) {
    *image_ = QImage();
    return;
  }
  *image_ = QImage(width, height, QImage::Format_ARGB32);
  if (image_->isNull()) throw EOutOfResources("Out of system resources");
  // Without alpha the blank is opaque black.
  image_->fill(alpha ? 0x00000000u : 0xFF000000u);
}

int TPngImage::Width() const { return image_->width(); }
int TPngImage::Height() const { return image_->height(); }

void TPngImage::SetSize(int width, int height) {
  // The same size keeps the pixels; any other starts a blank picture with the same alpha setting.
  if (width == Width() && height == Height()) return;
  CreateBlank(width, height, alpha_);
}

uint32_t* TPngImage::ScanLine(int y) {
  if (y < 0 || y >= Height()) throw EInvalidGraphic("Scan line index out of range");
  return reinterpret_cast<uint32_t*>(image_->scanLine(y));
}

const uint32_t* TPngImage::ScanLine(int y) const {
  if (y < 0 || y >= Height()) throw EInvalidGraphic("Scan line index out of range");
  return reinterpret_cast<const uint32_t*>(image_->constScanLine(y));
}

void TPngImage::SetImage(const QImage& image) {
  // Asked of the source image, since after conversion to ARGB32 the answer would always be yes.
  alpha_ = image.hasAlphaChannel();
  *image_ = image.isNull() ? QImage() : image.convertToFormat(QImage::Format_ARGB32);
}

void TPngImage::LoadFromStream(TStream& stream) {
  const QByteArray bytes = detail::ReadRest(stream);
  QImage img;
  if (!img.loadFromData(bytes, "PNG")) {
    *image_ = QImage();
    // Data that does not decode leaves the picture empty, not as it was.
    alpha_ = false;
    throw EInvalidGraphic("The PNG image is not valid");
  }
  SetImage(img);
}

void TPngImage::SaveToStream(TStream& stream) const {
  QByteArray bytes;
  QBuffer buf(&bytes);
  buf.open(QIODevice::WriteOnly);
  // RGB32 has no alpha channel, so the file gets none either.
  const QImage out =
      alpha_ ? *image_ : detail::Opaque(*image_).convertToFormat(QImage::Format_RGB32);
  if (!out.save(&buf, "PNG")) throw EInvalidGraphic("The PNG image cannot be saved");
  stream.WriteBuffer(bytes.constData(), bytes.size());
}

void TPngImage::Assign(const TGraphic& source) {
  if (&source == this) return;
  if (auto* p = dynamic_cast<const TPngImage*>(&source)) {
    alpha_ = p->alpha_;
    *image_ = p->image_->copy();
    return;
  }
  if (auto* b = dynamic_cast<const TBitmap*>(&source)) {
    // A bitmap that is not transparent is made opaque, whatever its alpha bytes hold.
    alpha_ = b->Transparent();
    *image_ = alpha_ ? b->Image().convertToFormat(QImage::Format_ARGB32)
                     : detail::Opaque(b->Image().convertToFormat(QImage::Format_ARGB32));
    return;
  }
  TGraphic::Assign(source);
}

void TPngImage::Draw(TCanvas& canvas, const TRect& rect) const {
  detail::PaintImage(canvas, rect, *image_, alpha_);
}

}  // namespace plat
