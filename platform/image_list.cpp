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
  if (count_ % kPerBlock == 0) blocks_.push_back(std::make_unique<uint8_t[]>(bytes * kPerBlock));
  uint8_t* target = blocks_.back().get() + bytes * static_cast<size_t>(count_ % kPerBlock);
  const int row = width_ * BytesPerPixel();
  QImage picture(target, width_, height_, row, FormatFor(BytesPerPixel()));
  picture.fill(bk_color_ == clNone ? QColor(Qt::transparent) : detail::ToQColor(bk_color_));
  if (!image.Image().isNull() && width_ > 0 && height_ > 0) {
    QPainter painter(&picture);
    // Without a background the picture keeps its own alpha.
    if (bk_color_ == clNone) painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, image.Image());
  }
  return count_++;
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
