#include "platform/image_list.h"

#include <QImage>
#include <QPainter>

#include <cstring>
#include <string>

#include "platform/graphics_qt.h"

namespace plat {

namespace {

QImage::Format FormatFor(int bytes_per_pixel) {
  return bytes_per_pixel == 3 ? QImage::Format_RGB888 : QImage::Format_ARGB32_Premultiplied;
}

}  // namespace

void TImageList::SetSize(int width, int height) {
  if (width == width_ && height == height_) return;
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  Clear();
}

void TImageList::SetBkColor(TColor color) {
  const bool kind_changes = (color == clNone) != (bk_color_ == clNone);
  bk_color_ = color;
  if (kind_changes) Clear();
}

void TImageList::Clear() {
  blocks_.clear();
  count_ = 0;
}

int TImageList::Add(const TBitmap& image, const TBitmap*) {
  const size_t bytes = PictureBytes();
  // Each picture is written whole below; zeroing a block first would write
  // every byte twice.
  if (count_ % kPerBlock == 0)
    blocks_.push_back(std::make_unique_for_overwrite<uint8_t[]>(bytes * kPerBlock));
  uint8_t* target = blocks_.back().get() + bytes * static_cast<size_t>(count_ % kPerBlock);
  const int row = width_ * BytesPerPixel();
  if (bk_color_ != clNone) {
    Flatten(image, target);
    return count_++;
  }
  QImage picture(target, width_, height_, row, FormatFor(BytesPerPixel()));
  picture.fill(Qt::transparent);
  if (!image.Image().isNull() && width_ > 0 && height_ > 0) {
    QPainter painter(&picture);
    // Without a background the picture keeps its own alpha.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, image.Image());
  }
  return count_++;
}

// The picture over the background colour in one pass, straight into the
// store: a scan adds a thumbnail for every file it finds.
void TImageList::Flatten(const TBitmap& image, uint8_t* target) const {
  const uint32_t bk = detail::ToArgb(bk_color_);
  const uint8_t back[3] = {static_cast<uint8_t>(bk >> 16), static_cast<uint8_t>(bk >> 8),
                           static_cast<uint8_t>(bk)};
  QImage source = image.Image();
  if (!source.isNull() && source.format() != QImage::Format_ARGB32)
    source = source.convertToFormat(QImage::Format_ARGB32);
  const int w = std::min(width_, source.width()), h = std::min(height_, source.height());
  for (int y = 0; y < height_; ++y) {
    uint8_t* out = target + static_cast<size_t>(y) * width_ * 3;
    int x = 0;
    if (y < h) {
      const auto* in = reinterpret_cast<const uint32_t*>(source.constScanLine(y));
      for (; x < w; ++x, out += 3) {
        const uint32_t p = in[x];
        const uint32_t a = p >> 24;
        const uint8_t c[3] = {static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8),
                              static_cast<uint8_t>(p)};
        for (int k = 0; k < 3; ++k)
          out[k] = a == 255 ? c[k] : static_cast<uint8_t>((c[k] * a + back[k] * (255 - a) + 127) / 255);
      }
    }
    for (; x < width_; ++x, out += 3) std::memcpy(out, back, 3);
  }
}

const uint8_t* TImageList::Pixels(int index) const {
  if (index < 0 || index >= count_)
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return blocks_[static_cast<size_t>(index / kPerBlock)].get() +
         PictureBytes() * static_cast<size_t>(index % kPerBlock);
}

Owned<TBitmap> TImageList::Bitmap(int index) const {
  const QImage view(Pixels(index), width_, height_, width_ * BytesPerPixel(),
                    FormatFor(BytesPerPixel()));
  auto bitmap = MakeOwned<TBitmap>();
  bitmap->SetImage(view.convertToFormat(QImage::Format_ARGB32_Premultiplied));
  return bitmap;
}

void TImageList::Draw(TCanvas& canvas, int x, int y, int index) const {
  const QImage view(Pixels(index), width_, height_, width_ * BytesPerPixel(),
                    FormatFor(BytesPerPixel()));
  detail::PaintImage(canvas, Rect(x, y, x + width_, y + height_), view, BytesPerPixel() == 4);
}

size_t TImageList::AllocatedBytes() const { return blocks_.size() * PictureBytes() * kPerBlock; }

}  // namespace plat
