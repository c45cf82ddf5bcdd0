// The class library's image list, as far as pictures need it without a
// window: a row of same-sized bitmaps, each kept as a copy.
#pragma once

#include <algorithm>
#include <vector>

#include "platform/graphics.h"

namespace plat {

class TImageList : public TObject {
  PLAT_CLASS(TImageList, TObject)

 public:
  int Width() const { return width_; }
  int Height() const { return height_; }
  // Changing the image size empties the list.
  void SetSize(int width, int height);
  int Count() const { return static_cast<int>(images_.size()); }
  void Clear() { images_.clear(); }
  // Adds a copy of the image, cut or padded to the list's size; the mask is
  // accepted for symmetry (32-bit images carry their own alpha). Answers
  // the new index.
  int Add(const TBitmap& image, const TBitmap* mask = nullptr);
  // Range-checked: EListError.
  const TBitmap& Image(int index) const;
  void Draw(TCanvas& canvas, int x, int y, int index) const;

 private:
  int width_ = 16;
  int height_ = 16;
  std::vector<Owned<TBitmap>> images_;
};

}  // namespace plat
