#include "platform/image_list.h"

#include <string>

namespace plat {

void TImageList::SetSize(int width, int height) {
  if (width == width_ && height == height_) return;
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  images_.clear();
}

int TImageList::Add(const TBitmap& image, const TBitmap*) {
  auto copy = MakeOwned<TBitmap>();
  copy->Assign(image);
  copy->SetSize(width_, height_);
  images_.push_back(std::move(copy));
  return Count() - 1;
}

const TBitmap& TImageList::Image(int index) const {
  if (index < 0 || index >= Count()) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return *images_[static_cast<size_t>(index)];
}

void TImageList::Draw(TCanvas& canvas, int x, int y, int index) const { canvas.Draw(x, y, Image(index)); }

}  // namespace plat
